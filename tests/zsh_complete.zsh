#!/bin/zsh -f
# Completes a command line as an interactive zsh does on Tab, and prints the
# words it offers, one a line.
#   zsh -f zsh_complete.zsh FOLDER LINE
# FOLDER holds the completion function (_kalupa-convert) and goes first on
# the inner shell's fpath. The inner shell runs in a pseudo-terminal (zpty),
# so its line editor and completion system are the ones a user has.
emulate -L zsh
zmodload zsh/zpty || exit 3
(( $# == 2 )) || { print -u2 "usage: zsh_complete.zsh FOLDER LINE"; exit 2 }

local setup=$(mktemp) || exit 3
trap 'rm -f $setup; zpty -d complete 2>/dev/null' EXIT
# Read by the inner shell from a file, so that the terminal's echo of what is
# typed holds no marker.
cat > $setup <<'SETUP'
PROMPT='' RPROMPT=''
unsetopt zle_bracketed_paste 2>/dev/null
fpath=($KALUPA_COMPLETION_FOLDER $fpath)
autoload -Uz compinit
compinit -u -D
# Each word the completion adds is printed instead of offered; a call that
# only asks (-O, -A, -D fill arrays) goes to the real compadd.
compadd() {
    if [[ " ${(j: :)@[1,(i)(-|--)]} " == *\ -[OAD]\ * ]]; then
        builtin compadd "$@"
        return
    fi
    local -a words
    builtin compadd -O words "$@"
    local word
    for word in $words; do
        print -r -- "<<word>>$word"
    done
}
kalupa-complete-and-mark() {
    zle complete-word
    print -r -- "<<done>>"
}
zle -N kalupa-complete-and-mark
bindkey '^I' kalupa-complete-and-mark
print -r -- "<<ready>>"
SETUP

export KALUPA_COMPLETION_FOLDER=$1 TERM=dumb
zpty complete zsh -f -i || exit 3

# Reads the inner shell's output until a line ends with `marker`, at most
# ten seconds; the words seen are kept in `seen`.
local -a seen
read-until() {
    local marker=$1 chunk line buffer=''
    local -F deadline=$(( SECONDS + 10 ))
    while (( SECONDS < deadline )); do
        if zpty -rt complete chunk; then
            buffer+=$chunk
            while [[ $buffer == *$'\n'* ]]; do
                line=${buffer%%$'\n'*}
                buffer=${buffer#*$'\n'}
                line=${line%$'\r'}
                [[ $line == *'<<word>>'* ]] && seen+=("${line#*<<word>>}")
                [[ $line == *$marker ]] && return 0
            done
        else
            sleep 0.02
        fi
    done
    print -u2 "zsh_complete.zsh: no $marker from the inner shell"
    return 1
}

zpty -w complete "source ${(q)setup}"
read-until '<<ready>>' || exit 1
zpty -w -n complete "$2"$'\t'
read-until '<<done>>' || exit 1
(( $#seen )) && print -rl -- $seen
exit 0
