/*
 * Turns command-line arguments into ConvertOptions, or into one error message in English or Czech.
 * Each option is looked up first in the table of the converter's own options, then among the
 * former flags, then among the settings. Own options write straight into the result, while
 * settings are appended to a list in the order given. Rules that join several options are checked
 * after the last argument, so the order of options does not matter to them. The message language
 * is a file-wide variable, set at the start of each parse and read by every message.
 */
#include "cli/convert_options.h"

#include <algorithm>
#include <array>

#include "cells/alignment.h"
#include "document/settings_table.h"
#include "params/own_settings.h"
#include "platform/str_to_int.h"
#include "platform/text_encoding.h"
#include "state/version.h"

namespace kalupa {

namespace {

// The language of the usage messages of this parse.
Language language = Language::English;

// Returns a std::string rather than a literal, so that callers can join the pieces of a message
// with +.
std::string say(const char* english, const char* czech) {
    return language == Language::Czech ? czech : english;
}

// An option of the converter's own: its help, and `apply`, which takes its
// value (empty for an option without one) and says what is wrong with it.
struct OwnOption {
    // The parser matches help.name and help.shortName, and an empty help.value is what marks an
    // option as taking no value, so these texts steer parsing as well as the help.
    OwnOptionHelp help;
    // Returns false to refuse the value, with the reason put in `error`. A plain function pointer
    // is enough because the lambdas in the table capture nothing.
    bool (*apply)(ConvertOptions& options, const std::string& value, std::string& error);
};

// Shared by --from and --to. The names auto and utf-16 are accepted here only for --from, and
// before the lookup's result is examined; for --to the lookup alone decides.
bool takeEncoding(const std::string& option, const std::string& name, ConvertOptions& options,
                  std::string& error) {
    const bool from = option == "--from";
    const std::optional<TextEncoding> encoding = EncodingNamed(name);
    if (from && name == "auto") {
        options.from = InputEncoding::Auto;
    } else if (from && name == "utf-16") {
        options.from = InputEncoding::Utf16;
    } else if (!encoding) {
        // The choices are in parentheses because + binds tighter than ?:. A name refused for --to
        // is answered with "--to takes windows-1250 or utf-8, not 'NAME'".
        error = option + say(" takes windows-1250", " bere windows-1250") +
                (from ? say(", utf-8, utf-16 or auto", ", utf-8, utf-16 nebo auto")
                      : say(" or utf-8", " nebo utf-8")) +
                say(", not '", ", ne '") + name + "'";
        return false;
    } else if (from) {
        options.from =
            *encoding == TextEncoding::Utf8 ? InputEncoding::Utf8 : InputEncoding::Windows1250;
    } else {
        options.to = *encoding;
    }
    return true;
}

// One entry serves both parsing and help: kOwnOptionsHelp copies the help of each entry in this
// order, and the parser takes the first entry whose name matches. An entry added here needs no
// change elsewhere in the parser.
constexpr std::array kOwnOptions = {
    OwnOption{{"--output", "-o", "FILE", "SOUBOR",
               "write the markup to FILE (created, or replaced only once complete) instead "
               "of standard output; with several FILEs a folder: each NAME.txt, NAME.csv or "
               "NAME.html goes to FOLDER/NAME.html (NAME.md with --format markdown). SIGTERM, "
               "SIGINT or SIGHUP removes the half-written scratch file beside it; only SIGKILL "
               "can leave one, which the next run into the same name clears",
               "zapsat značky do SOUBORU (vytvoří se, nebo se nahradí, až když je celý) místo "
               "na standardní výstup; s více SOUBORY adresář: každý NAME.txt, NAME.csv či "
               "NAME.html jde do ADRESÁŘ/NAME.html (NAME.md s --format markdown). SIGTERM, "
               "SIGINT či SIGHUP odstraní rozepsaný pomocný soubor vedle něj; nechat ho může "
               "jen SIGKILL a příští zápis do stejného názvu ho uklidí"},
              [](ConvertOptions& o, const std::string& v, std::string&) {
                  // Stored without judging whether it is a file or a folder: that depends on how
                  // many FILEs there are, which is known only at the end of the arguments.
                  o.outputFile = v;
                  return true;
              }},
    OwnOption{{"--suffix", "", "SUFFIX", "PŘÍPONA",
               "with FILEs: write each NAME.ext beside itself as NAME and SUFFIX (.html)",
               "se SOUBORY: zapsat každý NAME.ext vedle něj jako NAME a PŘÍPONU (.html)"},
              [](ConvertOptions& o, const std::string& v, std::string& error) {
                  // An empty suffix would leave nothing after NAME, and a slash would lead into
                  // another folder instead of beside the input.
                  if (v.empty() || v.find('/') != std::string::npos) {
                      error = say("--suffix takes the end of a file's name, not '",
                                  "--suffix bere konec názvu souboru, ne '") +
                              v + "'";
                      return false;
                  }
                  o.suffix = v;
                  return true;
              }},
    OwnOption{{"--params", "", "FILE", "SOUBOR",
               "the settings: a Kalupa parameter file (data_kalupa.dat). Without it, "
               "data_kalupa.dat beside this program when it exists, else the one the window "
               "saves in $XDG_CONFIG_HOME/kalupa/ (~/.config/kalupa/) when it exists, else the "
               "default settings. Never written.",
               "nastavení: soubor parametrů Kalupy (data_kalupa.dat). Bez něj data_kalupa.dat "
               "vedle tohoto programu, pokud existuje, jinak ten, který ukládá okno do "
               "$XDG_CONFIG_HOME/kalupa/ (~/.config/kalupa/), pokud existuje, jinak výchozí "
               "nastavení. Nikdy se nezapisuje."},
              [](ConvertOptions& o, const std::string& v, std::string&) {
                  o.paramsFile = v;
                  return true;
              }},
    OwnOption{{"--align", "", "CODES", "KÓDY",
               "alignment of data columns 1, 2, ...: one letter each, L left, S centre, P "
               "right, C (or Č) a number column: right-aligned, its numbers in the number "
               "format; missing codes are L, extra codes are ignored",
               "zarovnání datových sloupců 1, 2, ...: po jednom písmenu, L vlevo, S na střed, "
               "P vpravo, Č (nebo C) číselný sloupec: vpravo a čísla ve formátu čísel; "
               "chybějící kódy jsou L, nadbytečné se přeskočí"},
              [](ConvertOptions& o, const std::string& v, std::string& error) {
                  // A number column is "Č" (in UTF-8, as the command line
                  // gives it) or "C"; it is kept as the code's Windows-1250 byte.
                  std::string codes;
                  // Walks bytes, not characters, and builds a separate string: the UTF-8 value
                  // "LPČ" is four bytes and gives three codes, the last for a number column.
                  for (std::size_t i = 0; i < v.size(); ++i) {
                      const char c = v[i];
                      if (c == 'L' || c == 'S' || c == 'P') {
                          codes += c;
                      } else if (c == 'C') {
                          codes += CodeOf(Align::Number);
                      } else if (v.compare(i, 2, "\xC4\x8C") == 0) {
                          // At the last byte compare() sees only the one byte left, which cannot
                          // equal two, so a cut-off character ends in the error branch without
                          // reading past the value.
                          codes += CodeOf(Align::Number);
                          // Skips the second byte of the character, which would otherwise be taken
                          // as a letter of its own and refused.
                          ++i;
                      } else {
                          error = say("--align takes the letters L, S, P and C (or Č) only, not '",
                                      "--align bere jen písmena L, S, P a Č (nebo C), ne '") +
                                  v + "'";
                          return false;
                      }
                  }
                  // Reached only when every letter was accepted, so a refused value leaves the
                  // earlier alignment as it was. An empty value gives an empty list of codes.
                  o.alignment = std::move(codes);
                  return true;
              }},
    OwnOption{{"--from", "", "ENCODING", "KÓDOVÁNÍ",
               "the input's encoding: windows-1250 (the default), utf-8, utf-16 "
               "(little-endian unless a byte-order mark or, without one, the places of its NUL "
               "bytes say otherwise), or auto: UTF-16 when the input starts with its "
               "byte-order mark or every other byte of its start is NUL, UTF-8 when it starts "
               "with that mark or is valid UTF-8 with a character beyond ASCII, else "
               "Windows-1250. Any other reading refuses UTF-16, with its mark or without. "
               "Characters Windows-1250 lacks become numeric character references (&#8594; "
               "for U+2192).",
               "kódování vstupu: windows-1250 (výchozí), utf-8, utf-16 (little-endian, pokud "
               "značka BOM, nebo bez ní místa bajtů NUL, neříká jinak), nebo auto: UTF-16, "
               "když vstup začíná jeho značkou BOM nebo je na začátku každý druhý bajt NUL, "
               "UTF-8, když začíná svou značkou BOM nebo je platným UTF-8 se znakem mimo ASCII, "
               "jinak Windows-1250. Každé jiné čtení UTF-16 odmítne, se značkou i bez ní. "
               "Znaky, které Windows-1250 nemá, se zapíší jako číselné odkazy (&#8594; za "
               "U+2192).",
               "windows-1250|utf-8|utf-16|auto"},
              [](ConvertOptions& o, const std::string& v, std::string& error) {
                  return takeEncoding("--from", v, o, error);
              }},
    OwnOption{{"--to", "", "ENCODING", "KÓDOVÁNÍ",
               "the markup's encoding: windows-1250 (the default) or utf-8 (no byte-order "
               "mark)",
               "kódování výstupu: windows-1250 (výchozí) nebo utf-8 (bez značky BOM)",
               "windows-1250|utf-8"},
              [](ConvertOptions& o, const std::string& v, std::string& error) {
                  return takeEncoding("--to", v, o, error);
              }},
    OwnOption{{"--input", "", "FORMAT", "FORMÁT",
               "what FILE holds: text (a tab-separated table), html (an HTML page: its first "
               "table with a cell, read as a browser lays it out, spans as merged cells, its "
               "header rows and caption taken), or csv (cells between ; , or tabs, found from "
               "the first lines, quoted cells read as --spreadsheet reads them). Without it "
               "text, and with several FILEs each file's by its name: .csv csv, .html and "
               ".htm html, any other text.",
               "co SOUBOR obsahuje: text (tabulka oddělená tabulátory), html (stránka HTML: "
               "její první tabulka s buňkou, rozložená jako v prohlížeči, spojené buňky jako "
               "slučované, s řádky záhlaví a titulkem), nebo csv (buňky oddělené ; , nebo "
               "tabulátory podle prvních řádků, buňky v uvozovkách čtené jako s "
               "--spreadsheet). Bez ní text a s více SOUBORY podle názvu každého: .csv csv, "
               ".html a .htm html, jiný text.",
               "text|html|csv"},
              [](ConvertOptions& o, const std::string& v, std::string& error) {
                  if (v == "text") {
                      o.input = InputFormat::Text;
                  } else if (v == "html") {
                      o.input = InputFormat::Html;
                  } else if (v == "csv") {
                      o.input = InputFormat::Csv;
                  } else {
                      error = say("--input takes text, html or csv, not '",
                                  "--input bere text, html nebo csv, ne '") +
                              v + "'";
                      return false;
                  }
                  // Set for every accepted format, text included, so that an explicit "--input
                  // text" can be told from no --input at all.
                  o.inputGiven = true;
                  return true;
              }},
    OwnOption{{"--format", "", "FORMAT", "FORMÁT",
               "what is written: html (the default, Kalupa's table markup) or markdown (a "
               "GitHub-flavoured pipe table, aligned by the column alignment; a table with "
               "merged cells or row spans is written as HTML, said on standard error)",
               "co se zapíše: html (výchozí, značky tabulky Kalupy) nebo markdown (tabulka "
               "Markdownu se svislítky, jak ji zná GitHub, zarovnaná podle zarovnání sloupců; "
               "tabulka se sloučenými buňkami se zapíše jako HTML, což oznámí standardní "
               "chybový výstup)",
               "html|markdown"},
              [](ConvertOptions& o, const std::string& v, std::string& error) {
                  if (v == "html") {
                      o.format = OutputFormat::Html;
                  } else if (v == "markdown") {
                      o.format = OutputFormat::Markdown;
                  } else {
                      error = say("--format takes html or markdown, not '",
                                  "--format bere html nebo markdown, ne '") +
                              v + "'";
                      return false;
                  }
                  return true;
              }},
    OwnOption{{"--table", "", "N", "N",
               "with --input html: the page's table N, counted from 1 in the order the tables "
               "start, tables inside cells included",
               "s --input html: N-tá tabulka stránky, počítáno od 1 v pořadí, v jakém tabulky "
               "začínají, i ty uvnitř buněk"},
              [](ConvertOptions& o, const std::string& v, std::string& error) {
                  // Zero doubles as the mark of a bad value: an empty value never leaves it, "0"
                  // computes it, and "12x" reaches 12 before the x sets it back.
                  std::size_t n = 0;
                  for (const char c : v) {
                      // The limit is tested before the next digit is added, so n can reach at most
                      // 10'000'000'009, which a 64-bit size_t holds. A longer run of digits ends
                      // as 0 and is refused instead of wrapping round.
                      if (c < '0' || c > '9' || n > 1'000'000'000) {
                          n = 0;
                          break;
                      }
                      n = n * 10 + static_cast<std::size_t>(c - '0');
                  }
                  if (n == 0) {
                      error = say("--table takes a table's number from 1, not '",
                                  "--table bere číslo tabulky od 1, ne '") +
                              v + "'";
                      return false;
                  }
                  o.table = n;
                  return true;
              }},
    OwnOption{{"--preset", "", "html5", "html5",
               "the settings of the window's \"HTML5\" button: no <center> or valign, quoted "
               "class attributes, and a preview page with <!DOCTYPE html> and a style sheet. "
               "Applied after the parameter file and kalupa_nastaveni.ini, before the other "
               "options here; the markup's encoding is still --to's.",
               "nastavení tlačítka „HTML5“ v okně: žádné <center> ani valign, atributy class "
               "v uvozovkách a testovací stránka s <!DOCTYPE html> a stylem. Použije se po "
               "souboru parametrů a kalupa_nastaveni.ini, před ostatními volbami zde; kódování "
               "značek určuje dál --to.",
               "html5"},
              [](ConvertOptions& o, const std::string& v, std::string& error) {
                  // An unknown name leaves the optional empty, and that emptiness is also the
                  // result returned below.
                  o.preset = PresetNamed(v);
                  if (!o.preset) {
                      error =
                          say("--preset takes html5, not '", "--preset bere html5, ne '") + v + "'";
                  }
                  return o.preset.has_value();
              }},
    OwnOption{{"--help", "-h", "", "", "this text", "tento text"},
              [](ConvertOptions& o, const std::string&, std::string&) { return o.help = true; }},
    OwnOption{{"--version", "-V", "", "", "the version and the licence", "verze a licence"},
              [](ConvertOptions& o, const std::string&, std::string&) { return o.version = true; }},
};

// The help texts copied out at compile time into an array of their own, because a span needs them
// side by side, without the function pointers between them.
constexpr std::array<OwnOptionHelp, kOwnOptions.size()> kOwnOptionsHelp = [] {
    std::array<OwnOptionHelp, kOwnOptions.size()> help{};
    for (std::size_t i = 0; i < kOwnOptions.size(); ++i) {
        help[i] = kOwnOptions[i].help;
    }
    return help;
}();

// The setting of "--name" or, for a flag, "--no-name", and whether it is the
// "--no-" form. A flag given as a word has no "--no-" form.
const SettingDescriptor* settingOption(std::string_view arg, bool& negated) {
    // A setting has no short form, so an argument with a single dash can never name one.
    if (arg.substr(0, 2) != "--") {
        return nullptr;
    }
    arg.remove_prefix(2);
    negated = arg.substr(0, 3) == "no-";
    // With the prefix, the name after "no-" is tried first: "--no-abc" looks for "abc".
    if (const SettingDescriptor* setting = SettingWithOption(negated ? arg.substr(3) : arg)) {
        // The "--no-" form is accepted only for a flag without words. A number, a text or a choice
        // found this way is passed over, since it has no off state to pick.
        if (!negated || (setting->kind == SettingKind::Flag && setting->optionValues.empty())) {
            return setting;
        }
    }
    // The second lookup takes the name whole, so that a setting whose own name begins with "no-"
    // can still be found. It then counts as the plain form, hence the reset.
    negated = false;
    return SettingWithOption(arg);
}

// Flags of earlier releases that became a choice: "--NAME" picks the
// choice's second option and "--no-NAME" its first, so that scripts written
// for them keep working.
struct FormerFlag {
    // Written without the leading dashes, as formerFlag compares it after cutting them and any
    // "no-" off.
    std::string_view name;
    // The setting that now holds the choice; its descriptor is what the parser records.
    SettingKey key;
};
constexpr std::array kFormerFlags = {FormerFlag{"english-numbers", SettingKey::englishNumbers}};

// The choice of "--NAME" or "--no-NAME" when NAME is a former flag, and
// whether it is the "--no-" form.
const SettingDescriptor* formerFlag(std::string_view arg, bool& negated) {
    if (arg.substr(0, 2) != "--") {
        return nullptr;
    }
    arg.remove_prefix(2);
    negated = arg.substr(0, 3) == "no-";
    // Both forms are reduced to the bare name, so one table entry answers "--english-numbers" and
    // "--no-english-numbers".
    if (negated) {
        arg.remove_prefix(3);
    }
    for (const FormerFlag& former : kFormerFlags) {
        if (former.name == arg) {
            return &Setting(former.key);
        }
    }
    // A failed search reports the plain form, whatever prefix the argument had.
    negated = false;
    return nullptr;
}

// The two words of a row's optionValues, "first|second".
std::pair<std::string_view, std::string_view> optionWords(const SettingDescriptor& setting) {
    // Both words are views into the descriptor's own text, so nothing is copied and they hold only
    // as long as that text does.
    const std::string_view values = setting.optionValues;
    const std::size_t bar = values.find('|');
    // Without a bar the first word is the whole text and the second is empty. The test is needed
    // because npos + 1 wraps to 0 and would give the whole text again.
    return {values.substr(0, bar), bar == std::string_view::npos ? "" : values.substr(bar + 1)};
}

// The number of characters of a UTF-8 text.
std::size_t characters(std::string_view utf8) {
    // Counts every byte except UTF-8 continuation bytes, those of the form 10xxxxxx: "Č" is the
    // bytes C4 8C and counts as one.
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// A value as a message quotes it: a long one cut short.
std::string quoted(const std::string& v) {
    constexpr std::size_t kShown = 40;
    if (characters(v) <= kShown) {
        return "'" + v + "'";
    }
    std::size_t end = 0;
    // Each round takes one lead byte and all its continuation bytes, so the cut never falls inside
    // a character. Forty characters of two bytes each give an end of 80.
    for (std::size_t n = 0; end < v.size() && n < kShown; ++n) {
        do {
            ++end;
        } while (end < v.size() && (static_cast<unsigned char>(v[end]) & 0xC0) == 0x80);
    }
    return "'" + v.substr(0, end) + "...'";
}

// Takes the value `v` of a setting's option `name` into `given`, with the
// checks of the setting's kind and its limit.
bool takeSettingValue(const std::string& name, const std::string& v, SettingOption& given,
                      std::string& error) {
    const SettingDescriptor& setting = *given.setting;
    // A setting with words is settled here and returns, so the number, length and separator checks
    // below never apply to it.
    if (!setting.optionValues.empty()) {
        const auto [first, second] = optionWords(setting);
        if (v != first && v != second) {
            error = name + say(" takes ", " bere ") + std::string(first) + say(" or ", " nebo ") +
                    std::string(second) + say(", not ", ", ne ") + quoted(v);
            return false;
        }
        // Both fields are filled, for readers of either: the second word gives on = true and
        // choice 1, the first gives false and 0.
        given.on = v == second;
        given.choice = v == second ? 1 : 0;
        return true;
    }
    // The empty value is tested by itself because the search for a non-digit finds nothing in it.
    // Signs and spaces fail the digit test, and TryStrToInt then has the last word on strings made
    // of digits alone.
    if (setting.kind == SettingKind::Number &&
        (v.empty() || v.find_first_not_of("0123456789") != std::string::npos || !TryStrToInt(v))) {
        error =
            name +
            say(" takes a whole number of 0 or more, not ", " bere celé číslo 0 nebo větší, ne ") +
            quoted(v);
        return false;
    }
    // A maxLength of 0 sets no limit. The length is counted in characters, so accented letters do
    // not use up the limit twice.
    if (setting.maxLength > 0 && characters(v) > static_cast<std::size_t>(setting.maxLength)) {
        error = name + say(" takes at most ", " bere nejvýš ") + std::to_string(setting.maxLength) +
                say(" characters, not ", " znaků, ne ") + quoted(v);
        return false;
    }
    // A line break would end the parameter line it belongs on; between the
    // cells of a CSV file it would cut rows instead.
    if (setting.key == "csvSeparator" && v.find_first_of("\r\n") != std::string::npos) {
        error = name +
                say(" takes a character that ends no line, not ",
                    " bere znak, který nekončí řádek, ne ") +
                quoted(v);
        return false;
    }
    // Arguments come from a terminal, as UTF-8.
    given.text = OneLineText(Utf8ToText(v));
    return true;
}

}  // namespace

// The span points at a constant with static storage, so callers may keep it for the whole run of
// the program.
std::span<const OwnOptionHelp> OwnOptionsHelp() {
    return kOwnOptionsHelp;
}

// Stops at the first fault, returning nullopt with `error` filled. On success `error` is left as
// the caller passed it, so the returned optional is what tells the two apart.
std::optional<ConvertOptions> ParseConvertOptions(const std::vector<std::string>& args,
                                                  std::string& error, Language messages) {
    // Must come before anything that can fail, since say() reads it for every message; otherwise
    // the language of the previous parse would be used.
    language = messages;
    ConvertOptions options;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A copy, because the value is cut off it below, while args[i] keeps the argument as
        // typed.
        std::string a = args[i];
        // A lone "-" is listed among the files and is sorted out after the loop. The test for an
        // empty argument stands before a[0] and makes it a file name too.
        if (onlyFiles || a == "-" || a.empty() || a[0] != '-') {
            options.inputFiles.push_back(a);
            continue;
        }
        // Only the first "--" is dropped; a later one is already past the test above and counts as
        // a file name.
        if (a == "--") {
            onlyFiles = true;
            continue;
        }
        // "--name=value" and "-oVALUE" beside "--name value" and "-o VALUE".
        std::optional<std::string> attached;
        if (a.starts_with("--")) {
            // Splits at the first "=", so "--name=a=b" gives the value "a=b". "--name=" gives an
            // empty value, which still counts as attached.
            if (const std::size_t eq = a.find('='); eq != std::string::npos) {
                attached = a.substr(eq + 1);
                a.resize(eq);
            }
        } else if (a.size() > 2) {
            // Everything after the letter is the value: "-oout.html" becomes "-o" and "out.html".
            // Short flags therefore cannot be joined: "-hV" is "-h" with the value "V", which
            // noValue refuses.
            attached = a.substr(2);
            a.resize(2);
        }
        // The value of an option that takes one: attached, or the next argument.
        auto value = [&](std::string& out) {
            // An attached value is used even when empty, and the next argument is then left for
            // the loop to read by itself.
            if (attached) {
                out = *attached;
                return true;
            }
            if (i + 1 >= args.size()) {
                error = a + say(" needs a value", " potřebuje hodnotu");
                return false;
            }
            // Moving i here keeps the loop from reading the value again as an option or a file.
            // The value is taken as it stands, even when it begins with a dash.
            out = args[++i];
            return true;
        };
        auto noValue = [&] {
            if (attached) {
                error = a + say(" takes no value", " nebere hodnotu");
                return false;
            }
            return true;
        };
        // Names must match in full; a shortened long option is not recognised.
        const auto own =
            std::find_if(kOwnOptions.begin(), kOwnOptions.end(), [&a](const OwnOption& o) {
                return o.help.name == a || (!o.help.shortName.empty() && o.help.shortName == a);
            });
        if (own != kOwnOptions.end()) {
            std::string v;
            const bool takesValue = !own->help.value.empty();
            // The value is fetched before apply runs, and whichever step fails has already written
            // its own message, so one exit serves both.
            if (!(takesValue ? value(v) : noValue()) || !own->apply(options, v, error)) {
                return std::nullopt;
            }
            continue;
        }
        bool negated = false;
        // Former flags are tried before the settings, so a name listed there never reaches
        // settingOption.
        if (const SettingDescriptor* choice = formerFlag(a, negated)) {
            if (!noValue()) {
                return std::nullopt;
            }
            // Records the same pair that takeSettingValue gives for a word: the plain form is on
            // with choice 1, as for the second word, and the "--no-" form is off with choice 0.
            options.settings.push_back(
                SettingOption{.setting = choice, .on = !negated, .choice = negated ? 0 : 1});
            continue;
        }
        const SettingDescriptor* setting = settingOption(a, negated);
        if (setting == nullptr) {
            // No value has been taken yet, so args[i] is still this argument, and the message
            // shows it whole, with any attached value.
            error = say("unknown option ", "neznámá volba ") + args[i];
            return std::nullopt;
        }
        SettingOption given{setting};
        // Only a flag without words goes without a value; a flag given as a word takes the other
        // branch, like numbers and texts.
        if (setting->kind == SettingKind::Flag && setting->optionValues.empty()) {
            if (!noValue()) {
                return std::nullopt;
            }
            given.on = !negated;
        } else {
            std::string v;
            if (!value(v) || !takeSettingValue(a, v, given, error)) {
                return std::nullopt;
            }
        }
        // Appended and not merged: a setting given twice has two entries, in the order typed,
        // whereas a repeated own option overwrites its earlier value.
        options.settings.push_back(std::move(given));
    }
    // A suffix makes even a single file count as many, since its output name is then built from
    // its own name.
    const bool manyFiles = options.inputFiles.size() > 1 || options.suffix.has_value();
    if (options.inputFiles.size() == 1 && !options.suffix) {
        options.inputFile = options.inputFiles.front();
        // "-" alone ends as an empty inputFile, the same state as when no file is named.
        if (*options.inputFile == "-") {
            options.inputFile.reset();
        }
    }
    // Also refuses a single "-" with --suffix, as standard input has no name to put the suffix on.
    if (manyFiles && std::find(options.inputFiles.begin(), options.inputFiles.end(), "-") !=
                         options.inputFiles.end()) {
        error = say("standard input (-) is one table: give it alone",
                    "standardní vstup (-) je jedna tabulka: zadejte ho samotný");
        return std::nullopt;
    }
    // Several results need a name each, which only a folder or a suffix can give.
    if (options.inputFiles.size() > 1 && !options.suffix && !options.outputFile) {
        error = say("several FILEs need --output FOLDER or --suffix SUFFIX",
                    "více SOUBORŮ potřebuje --output ADRESÁŘ nebo --suffix PŘÍPONA");
        return std::nullopt;
    }
    if (options.suffix && options.outputFile) {
        error = say("--suffix and --output exclude each other", "--suffix a --output se vylučují");
        return std::nullopt;
    }
    // The single-input case above leaves an absent file list alone, so a suffix with nothing to
    // name is caught here.
    if (options.suffix && options.inputFiles.empty()) {
        error = say("--suffix needs FILEs", "--suffix potřebuje SOUBORY");
        return std::nullopt;
    }
    // Checked after the loop, so "--table 2 --input html" is accepted just like the other order.
    if (options.table && options.input != InputFormat::Html) {
        error = say("--table needs --input html", "--table potřebuje --input html");
        return std::nullopt;
    }
    return options;
}

}  // namespace kalupa
