/*
 * Builds the text of --help as one UTF-8 string, in English or Czech, and the short form of a
 * setting's option that the help shows. ConvertUsage appends the sections in their printed order:
 * free paragraphs go straight to appendWrapped, while entries with a synopsis go through
 * appendEntry, which places the synopsis and hands the help on to appendWrapped. The entries come
 * from OwnOptionsHelp and SettingsTable, so an option added there shows up without a change here.
 * Widths are counted in characters, not bytes, since Czech letters take more than one byte.
 */
#include <string>
#include <string_view>

#include "cli/convert_options.h"
#include "document/settings_table.h"
#include "state/version.h"

namespace kalupa {
namespace {

// Characters in a line without its line break. A single word longer than the room left after the
// indent is not cut and runs past it.
constexpr std::size_t kLineWidth = 79;
// Characters before the help text. A synopsis of up to 15 characters shares its line with the
// help: two blanks before it and at least one after it make 18.
constexpr std::size_t kHelpColumn = 18;

// Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 only continue a character:
// "Použití" is 9 bytes and counts as 7. A combining mark would count as a character of its own.
std::size_t characters(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

// `text` in lines of at most kLineWidth characters from `indent`, cut at
// blanks; the first line starts at `column` (where the caller's text ends).
void appendWrapped(std::string& out, std::string_view text, std::size_t column,
                   std::size_t indent) {
    // Without this padding the first word would join the caller's text, as no blank is written
    // before a line's first word. For the same reason a caller must not pass a column past the
    // indent; appendEntry passes at most 17, or 0.
    if (column < indent) {
        out.append(indent - column, ' ');
        column = indent;
    }
    bool lineStart = true;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        // The last word has no blank after it, and npos + 1 would wrap round to 0 and leave the
        // same text for ever, so the rest is emptied explicitly. Two blanks in a row give an empty
        // word between them, which keeps both blanks within a line.
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
        const std::size_t width = characters(word);
        // The 1 is the blank before the word: at column 70 a word of 8 characters still fits (79),
        // one of 9 goes to the next line. A line's first word is exempt, so an overlong word
        // cannot leave an empty line before it.
        if (!lineStart && column + 1 + width > kLineWidth) {
            out += "\n";
            out.append(indent, ' ');
            column = indent;
            lineStart = true;
        }
        if (!lineStart) {
            out += ' ';
            ++column;
        }
        out += word;
        column += width;
        lineStart = false;
    }
    // Written for an empty text too, so an entry without help still ends its line.
    out += "\n";
}

// One option's entry: its synopsis, then its help from kHelpColumn, on the
// same line when the synopsis leaves room.
void appendEntry(std::string& out, const std::string& synopsis, std::string_view help) {
    out += "  " + synopsis;
    std::size_t column = 2 + characters(synopsis);
    // The 1 keeps a blank between synopsis and help. A synopsis of 16 characters ends at column 18
    // and fails the test; column 0 then makes appendWrapped indent the new line in full.
    if (column + 1 > kHelpColumn) {
        out += "\n";
        column = 0;
    }
    appendWrapped(out, help, column, kHelpColumn);
}

// Any language but Czech gets English. The result is a view of the argument's characters, so they
// must outlive its use.
std::string_view pick(Language language, std::string_view english, std::string_view czech) {
    return language == Language::Czech ? czech : english;
}

}  // namespace

// Needs a setting with a non-empty option; the name would otherwise be a bare "--".
std::string SettingOptionSynopsis(const SettingDescriptor& setting, Language language) {
    const std::string name = "--" + std::string(setting.option);
    // Listed values win over the kind, so a flag that has them is shown without its --no- form.
    if (!setting.optionValues.empty()) {
        return name + " " + std::string(setting.optionValues);
    }
    switch (setting.kind) {
        case SettingKind::Flag:
            return name + ", --no-" + std::string(setting.option);
        case SettingKind::Number:
            return name + " N";
        // A choice gets here only without listed values, and is then shown like a text.
        case SettingKind::Text:
        case SettingKind::Memo:
        case SettingKind::Choice:
            break;
    }
    // Tested by the setting's key, not its option's name. This placeholder is translated, while N
    // and TEXT stay the same in both languages.
    if (setting.key == "csvSeparator") {
        return name + std::string(pick(language, " CHAR", " ZNAK"));
    }
    return name + " TEXT";
}

std::string ConvertUsage(Language language) {
    const bool czech = language == Language::Czech;
    // These lines bring their own line breaks and alignment, so they are not wrapped:
    // appendWrapped would count a line break as one more character of a word.
    std::string out = czech ? "Použití: kalupa-convert [VOLBA]... [SOUBOR]...\n"
                              "         kalupa-convert --help | --version\n"
                            : "Usage: kalupa-convert [OPTION]... [FILE]...\n"
                              "       kalupa-convert --help | --version\n";
    out += "\n";
    // Adjacent literals are joined as they stand, so each piece but the last ends with a blank;
    // without it two words would run together.
    appendWrapped(out,
                  pick(language,
                       "Turns a tab-separated table into HTML table markup, exactly as Kalupa's "
                       "\"Konverze do buněk\" and \"Konverze do TABLE\" do in the window.",
                       "Převede tabulku oddělenou tabulátory na značky tabulky HTML přesně tak, "
                       "jak to v okně Kalupy dělají „Konverze do buněk“ a „Konverze do TABLE“."),
                  0, 0);
    out += "\n";
    // FILE is an argument, not an option, so its entry is written here and not taken from a table.
    appendEntry(out, czech ? "SOUBOR" : "FILE",
                pick(language,
                     "the table: lines are rows (CR LF, CR or LF end a line), tabs separate "
                     "cells; Windows-1250 bytes, taken as they are, unless --from says "
                     "otherwise. Standard input when absent or \"-\". Several FILEs convert in "
                     "one run, each to a file of its own (--output FOLDER or --suffix); a file "
                     "that fails is named and the others still convert.",
                     "tabulka: řádky jsou řádky tabulky (řádek končí CR LF, CR nebo LF), "
                     "tabulátory oddělují buňky; bajty Windows-1250, brané tak, jak jsou, pokud "
                     "--from neříká jinak. Standardní vstup, když chybí nebo je „-“. Více "
                     "SOUBORŮ se převede v jednom běhu, každý do vlastního souboru (--output "
                     "ADRESÁŘ nebo --suffix); soubor, který selže, se ohlásí a ostatní se "
                     "převedou."));
    // "-o, --output FILE" is 17 characters, too long to share its line, so its help starts on the
    // next one.
    for (const OwnOptionHelp& o : OwnOptionsHelp()) {
        std::string synopsis;
        if (!o.shortName.empty()) {
            synopsis = std::string(o.shortName) + ", ";
        }
        synopsis += o.name;
        // The English value alone decides whether a value is shown; valueCzech must be filled
        // whenever it is, or the Czech synopsis would end in a blank.
        if (!o.value.empty()) {
            synopsis += " " + std::string(czech ? o.valueCzech : o.value);
        }
        appendEntry(out, synopsis, pick(language, o.help, o.helpCzech));
    }
    out += "\n";
    appendWrapped(out,
                  pick(language,
                       "Table settings: each one given wins over the parameter file, "
                       "kalupa_nastaveni.ini beside it (the window's table options) and what an "
                       "HTML table says of itself; those not given come from there, else from "
                       "their defaults.",
                       "Nastavení tabulky: každé zadané má přednost před souborem parametrů, "
                       "kalupa_nastaveni.ini vedle něj (možnosti tabulky okna) a tím, co o sobě "
                       "říká tabulka HTML; nezadaná se berou odtud, jinak mají výchozí hodnoty."),
                  0, 0);
    out += "\n";
    for (const SettingDescriptor& s : SettingsTable()) {
        // A setting with an empty option has no name on the command line and is left out.
        if (!s.option.empty()) {
            appendEntry(out, SettingOptionSynopsis(s, language),
                        pick(language, s.help, s.helpCzech));
        }
    }
    out += "\n";
    appendWrapped(out,
                  pick(language,
                       "Options take their value as the next argument or after \"=\" "
                       "(--header-rows=2); -- ends the options. TEXT is taken as UTF-8, as a "
                       "terminal gives it. With --to utf-8 a character Windows-1250 lacks is "
                       "written as itself, not as a reference.",
                       "Volby berou hodnotu jako další argument nebo za „=“ (--header-rows=2); -- "
                       "ukončí volby. TEXT se bere jako UTF-8, jak ho dává terminál. S --to "
                       "utf-8 se znak, který Windows-1250 nemá, zapíše jako on sám, ne jako "
                       "odkaz."),
                  0, 0);
    out += "\n";
    appendWrapped(out,
                  pick(language,
                       "The markup is written byte for byte: each line followed by CR LF, or a "
                       "single line without a line break when \"Vše do jedné řádky\" "
                       "(--all-on-one-line) is on.",
                       "Značky se zapíší bajt po bajtu: každý řádek následovaný CR LF, nebo "
                       "jediný řádek bez konce řádku, když je zapnuto „Vše do jedné řádky“ "
                       "(--all-on-one-line)."),
                  0, 0);
    out += "\n";
    // The limits are plain words here, not taken from constants: when one changes, both languages
    // have to be edited by hand.
    appendWrapped(out,
                  pick(language,
                       "Tables of any size convert in a few megabytes of memory, read in pieces "
                       "(from a pipe, through a temporary file in $TMPDIR). Merged cells, row "
                       "spans, header columns, ids, a footer, bodies by groups, a number setting "
                       "that is no whole number, a line of more than 1 MB or quoted cells read "
                       "with --spreadsheet need the whole table in memory: at most 2^27 cells "
                       "and 1 GiB of markup.",
                       "Tabulky jakékoli velikosti se převedou v několika megabajtech paměti, "
                       "čtené po částech (z roury přes dočasný soubor v $TMPDIR). Sloučené "
                       "buňky, svislé slučování, sloupce záhlaví, id, zápatí, skupiny v tbody, "
                       "číselné nastavení, které není celé číslo, řádek delší než 1 MB nebo "
                       "buňky v uvozovkách čtené s --spreadsheet potřebují celou tabulku "
                       "v paměti: nejvýš 2^27 buněk a 1 GiB značek."),
                  0, 0);
    out += "\n";
    appendWrapped(out,
                  pick(language,
                       "Exit status: 0 success; 1 the conversion stopped on a number setting "
                       "that is no whole number (nothing written), or a file of several failed "
                       "(the others converted); 2 a usage error, an unreadable input, a "
                       "parameter file that cannot be loaded whole, or a table too large for the "
                       "limits or the memory (nothing written).",
                       "Návratový kód: 0 úspěch; 1 převod se zastavil na číselném nastavení, "
                       "které není celé číslo (nic se nezapsalo), nebo selhal soubor z více "
                       "(ostatní se převedly); 2 chybné použití, nečitelný vstup, soubor "
                       "parametrů, který nelze načíst celý, nebo tabulka příliš velká pro limity "
                       "či paměť (nic se nezapsalo)."),
                  0, 0);
    out += "\n";
    // The environment is not read here; the language is the one the caller passed.
    appendWrapped(out,
                  pick(language,
                       "Messages and this text are in Czech when LC_ALL, LC_MESSAGES or LANG name "
                       "Czech, in English otherwise.",
                       "Zprávy a tento text jsou česky, když LC_ALL, LC_MESSAGES nebo LANG určují "
                       "češtinu, jinak anglicky."),
                  0, 0);
    return out;
}

}  // namespace kalupa
