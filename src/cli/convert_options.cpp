#include "cli/convert_options.h"

#include <algorithm>
#include <array>

#include "document/settings_table.h"
#include "params/own_settings.h"
#include "platform/str_to_int.h"
#include "platform/text_encoding.h"
#include "state/version.h"

namespace kalupa {

const char* const kConvertUsage =
    "Usage: kalupa-convert [--params FILE] [--align CODES] [--from ENCODING]\n"
    "                      [--to ENCODING] [--output FILE] [--input FORMAT]\n"
    "                      [--table N] [--separator CHAR] [--keep-markup]\n"
    "                      [--spreadsheet] [--cell-break TEXT] [--escape]\n"
    "                      [--caption TEXT] [--row-spans] [--accessible-headers]\n"
    "                      [--header-columns N] [--header-ids] [--id-prefix TEXT]\n"
    "                      [--footer-rows N] [--group-bodies] [--remember-alignment]\n"
    "                      [--preset html5] [FILE]\n"
    "       kalupa-convert --help | --version\n"
    "\n"
    "Turns a tab-separated table into HTML table markup, exactly as Kalupa's\n"
    "\"Konverze do bun\xC4\x9Bk\" and \"Konverze do TABLE\" do in the window.\n"
    "\n"
    "  FILE            the table: lines are rows (CR LF, CR or LF end a line),\n"
    "                  tabs separate cells; Windows-1250 bytes, taken as they are,\n"
    "                  unless --from says otherwise.\n"
    "                  Standard input when absent or \"-\".\n"
    "  --input FORMAT  what FILE holds: text (the default, as above), html (an\n"
    "                  HTML page: its first table with a cell, read as a browser\n"
    "                  lays it out, spans as merged cells, its header rows and\n"
    "                  caption taken), or csv (cells between ; , or tabs, found\n"
    "                  from the first lines, quoted cells read as --spreadsheet\n"
    "                  reads them).\n"
    "  --table N       with --input html: the page's table N, counted from 1 in\n"
    "                  the order the tables start, tables inside cells included.\n"
    "  --separator CHAR\n"
    "                  with --input csv: the character between cells; \\t for a\n"
    "                  tab, \"\" to find it from the file.\n"
    "  --keep-markup   with --input html: keep the tags inside cells as they are\n"
    "                  written (--no-keep-markup: drop them, keep their text).\n"
    "  --html-alignment\n"
    "                  with --input html: give a column the alignment most of\n"
    "                  its body cells ask for (align, text-align); on unless\n"
    "                  the window's setting is off (--no-html-alignment).\n"
    "  --params FILE   the settings: a Kalupa parameter file (data_kalupa.dat).\n"
    "                  Without it, data_kalupa.dat beside this program when it\n"
    "                  exists, else the one the window saves in\n"
    "                  $XDG_CONFIG_HOME/kalupa/ (~/.config/kalupa/) when it\n"
    "                  exists, else the default settings. Never written.\n"
    "  --align CODES   alignment of data columns 1, 2, ...: one letter each,\n"
    "                  L left, S centre, P right; missing codes are L, extra\n"
    "                  codes are ignored.\n"
    "  --from ENCODING the input's encoding: windows-1250 (the default), utf-8,\n"
    "                  utf-16 (little-endian unless a byte-order mark says\n"
    "                  otherwise), or auto: UTF-16 when the input starts with its\n"
    "                  byte-order mark, UTF-8 when it starts with that mark or is\n"
    "                  valid UTF-8 with a character beyond ASCII, else\n"
    "                  Windows-1250. Characters Windows-1250 lacks become\n"
    "                  numeric character references (&#8594; for U+2192).\n"
    "  --to ENCODING   the markup's encoding: windows-1250 (the default) or\n"
    "                  utf-8 (no byte-order mark).\n"
    "  --output FILE   write the markup to FILE (created, or replaced only once\n"
    "                  complete) instead of standard output.\n"
    "  --spreadsheet   read cells as spreadsheets copy them: a cell that starts\n"
    "                  with a double quote whose closing quote ends the cell runs\n"
    "                  to it, across tabs and line breaks, and \"\" in it is one\n"
    "                  quote; any other quote is text (--no-spreadsheet: off).\n"
    "  --cell-break TEXT\n"
    "                  what a line break inside such a cell becomes; <br>\n"
    "                  unless set.\n"
    "  --escape        write & < > of cell texts and the caption as &amp; &lt;\n"
    "                  &gt; (numeric references such as &#8594; stay);\n"
    "                  --no-escape: off.\n"
    "  --caption TEXT  a <caption> after the table tag; \"\" for none.\n"
    "  --row-spans     a cell that is just ^ joins the cell above it (rowspan);\n"
    "                  with merging (~) rectangles too. A span ends where the\n"
    "                  head, a body or the footer ends (--no-row-spans: off).\n"
    "  --accessible-headers\n"
    "                  scope on header cells: col (colgroup when it spans\n"
    "                  columns) in header rows, row (rowgroup when it spans\n"
    "                  rows) in header columns; none on an empty header cell\n"
    "                  (--no-accessible-headers: off).\n"
    "  --header-columns N\n"
    "                  the first N cells of each body and footer row are row\n"
    "                  headers: <th> with the header cells' parameters; 0: none.\n"
    "  --header-ids    an id on each header cell (its row and column after the\n"
    "                  prefix) and on each data cell headers naming its headers\n"
    "                  (--no-header-ids: off).\n"
    "  --id-prefix TEXT\n"
    "                  what every id starts with, so that ids stay unique on a\n"
    "                  page; blanks and quotes are left out; t1- unless set.\n"
    "  --footer-rows N the last N rows in <tfoot>, in the last row's style; 0:\n"
    "                  none.\n"
    "  --group-bodies  each group of body rows (the group size) in a <tbody> of\n"
    "                  its own, with <thead> and <tbody> on (--no-group-bodies:\n"
    "                  off).\n"
    "  --remember-alignment\n"
    "                  the column alignment the window kept (\"Pamatovat\n"
    "                  zarovn\xC3\xA1n\xC3\xAD sloupc\xC5\xAF\") applies when the table has\n"
    "                  as many columns; --align still wins. --no-remember-alignment:\n"
    "                  off.\n"
    "  --preset html5  the settings of the window's \"HTML5\" button: no\n"
    "                  <center> or valign, quoted class attributes, and a\n"
    "                  preview page with <!DOCTYPE html> and a style sheet.\n"
    "                  Applied after the parameter file and kalupa_nastaveni.ini,\n"
    "                  before the other options here; the markup's encoding is\n"
    "                  still --to's.\n"
    "  --help          this text.\n"
    "  --version       the version, " KALUPA_VERSION
    ".\n"
    "\n"
    "The table options from --spreadsheet to --remember-alignment, and\n"
    "--separator and --keep-markup, default to the window's, kept in\n"
    "kalupa_nastaveni.ini beside the parameter file, else off. Options given win\n"
    "over what an HTML table says of itself.\n"
    "TEXT is taken as UTF-8, as a terminal gives it. With --to utf-8 a\n"
    "character Windows-1250 lacks is written as itself, not as a reference.\n"
    "\n"
    "The markup is written byte for byte: each line followed by CR LF, or a\n"
    "single line without a line break when \"V\xC5\xA1"
    "e do jedn\xC3\xA9 \xC5\x99\xC3\xA1"
    "dky\" is on.\n"
    "\n"
    "Tables of any size convert in a few megabytes of memory, read in pieces\n"
    "(from a pipe, through a temporary file in $TMPDIR). Merged cells, a number\n"
    "setting that is no whole number, a line of more than 1 MB or quoted cells\n"
    "read with --spreadsheet need the whole table in memory: at most 2^27 cells\n"
    "and 1 GiB of markup.\n"
    "\n"
    "Exit status: 0 success; 1 the conversion stopped on a number setting that\n"
    "is no whole number (nothing written); 2 a usage error, an unreadable input,\n"
    "a parameter file that cannot be loaded whole, or a table too large for the\n"
    "limits or the memory (nothing written).\n"
    "\n"
    "Messages and this text are in Czech when LC_ALL, LC_MESSAGES or LANG name\n"
    "Czech, in English otherwise.\n";

const char* const kConvertUsageCzech =
    "Použití: kalupa-convert [--params SOUBOR] [--align KÓDY] [--from KÓDOVÁNÍ]\n"
    "                        [--to KÓDOVÁNÍ] [--output SOUBOR] [--input FORMÁT]\n"
    "                        [--table N] [--separator ZNAK] [--keep-markup]\n"
    "                        [--spreadsheet] [--cell-break TEXT] [--escape]\n"
    "                        [--caption TEXT] [--row-spans] [--accessible-headers]\n"
    "                        [--header-columns N] [--header-ids] [--id-prefix TEXT]\n"
    "                        [--footer-rows N] [--group-bodies] [--remember-alignment]\n"
    "                        [--preset html5] [SOUBOR]\n"
    "         kalupa-convert --help | --version\n"
    "\n"
    "Převede tabulku oddělenou tabulátory na značky tabulky HTML přesně tak,\n"
    "jak to v okně Kalupy dělají „Konverze do buněk“ a „Konverze do TABLE“.\n"
    "\n"
    "  SOUBOR          tabulka: řádky jsou řádky tabulky (řádek končí CR LF, CR\n"
    "                  nebo LF), tabulátory oddělují buňky; bajty Windows-1250,\n"
    "                  brané tak, jak jsou, pokud --from neříká jinak.\n"
    "                  Standardní vstup, když chybí nebo je „-“.\n"
    "  --input FORMÁT  co SOUBOR obsahuje: text (výchozí, jak výše), html\n"
    "                  (stránka HTML: její první tabulka s buňkou, rozložená\n"
    "                  jako v prohlížeči, spojené buňky jako slučované, s řádky\n"
    "                  záhlaví a titulkem), nebo csv (buňky oddělené ; , nebo\n"
    "                  tabulátory podle prvních řádků, buňky v uvozovkách čtené\n"
    "                  jako s --spreadsheet).\n"
    "  --table N       s --input html: N-tá tabulka stránky, počítáno od 1\n"
    "                  v pořadí, v jakém tabulky začínají, i ty uvnitř buněk.\n"
    "  --separator ZNAK\n"
    "                  s --input csv: znak mezi buňkami; \\t pro tabulátor, \"\"\n"
    "                  pro zjištění ze souboru.\n"
    "  --keep-markup   s --input html: ponechat značky uvnitř buněk, jak jsou\n"
    "                  zapsané (--no-keep-markup: vypustit je, ponechat text).\n"
    "  --html-alignment\n"
    "                  s --input html: dát sloupci zarovnání, které uvádí většina\n"
    "                  jeho buněk těla (align, text-align); zapnuto, pokud ho\n"
    "                  okno nevypnulo (--no-html-alignment).\n"
    "  --params SOUBOR nastavení: soubor parametrů Kalupy (data_kalupa.dat).\n"
    "                  Bez něj data_kalupa.dat vedle tohoto programu, pokud\n"
    "                  existuje, jinak ten, který ukládá okno do\n"
    "                  $XDG_CONFIG_HOME/kalupa/ (~/.config/kalupa/), pokud\n"
    "                  existuje, jinak výchozí nastavení. Nikdy se nezapisuje.\n"
    "  --align KÓDY    zarovnání datových sloupců 1, 2, ...: po jednom písmenu,\n"
    "                  L vlevo, S na střed, P vpravo; chybějící kódy jsou L,\n"
    "                  nadbytečné se přeskočí.\n"
    "  --from KÓDOVÁNÍ kódování vstupu: windows-1250 (výchozí), utf-8, utf-16\n"
    "                  (little-endian, pokud značka BOM neříká jinak), nebo\n"
    "                  auto: UTF-16, když vstup začíná jeho značkou BOM, UTF-8,\n"
    "                  když začíná svou značkou BOM nebo je platným UTF-8 se\n"
    "                  znakem mimo ASCII, jinak Windows-1250.\n"
    "                  Znaky, které Windows-1250 nemá, se zapíší jako číselné\n"
    "                  odkazy (&#8594; za U+2192).\n"
    "  --to KÓDOVÁNÍ   kódování výstupu: windows-1250 (výchozí) nebo utf-8\n"
    "                  (bez značky BOM).\n"
    "  --output SOUBOR zapsat značky do SOUBORU (vytvoří se, nebo se nahradí,\n"
    "                  až když je celý) místo na standardní výstup.\n"
    "  --spreadsheet   číst buňky tak, jak je kopírují tabulkové procesory:\n"
    "                  buňka začínající uvozovkou, jejíž uzavírací uvozovka\n"
    "                  buňku končí, sahá k ní přes tabulátory i konce řádků,\n"
    "                  a \"\" v ní je jedna uvozovka; jiná uvozovka je text\n"
    "                  (--no-spreadsheet: vypnuto).\n"
    "  --cell-break TEXT\n"
    "                  čím se nahradí konec řádku uvnitř takové buňky; <br>,\n"
    "                  není-li zadán.\n"
    "  --escape        zapsat & < > v textu buněk a v titulku jako &amp; &lt;\n"
    "                  &gt; (číselné odkazy jako &#8594; zůstanou);\n"
    "                  --no-escape: vypnuto.\n"
    "  --caption TEXT  <caption> za značkou tabulky; \"\" pro žádný.\n"
    "  --row-spans     buňka, jejímž textem je jen ^, se spojí s buňkou nad sebou\n"
    "                  (rowspan); se slučováním (~) i obdélníky. Spojení končí\n"
    "                  na konci záhlaví, těla či zápatí (--no-row-spans: vypnuto).\n"
    "  --accessible-headers\n"
    "                  scope u buněk záhlaví: col (colgroup, když spojuje\n"
    "                  sloupce) v řádcích záhlaví, row (rowgroup, když spojuje\n"
    "                  řádky) ve sloupcích záhlaví; prázdná buňka záhlaví žádný\n"
    "                  (--no-accessible-headers: vypnuto).\n"
    "  --header-columns N\n"
    "                  prvních N buněk každého řádku těla a zápatí je záhlaví\n"
    "                  řádku: <th> s parametry buněk záhlaví; 0: žádné.\n"
    "  --header-ids    id u každé buňky záhlaví (za předponou její řádek\n"
    "                  a sloupec) a u každé datové buňky headers s jejími\n"
    "                  záhlavími (--no-header-ids: vypnuto).\n"
    "  --id-prefix TEXT\n"
    "                  čím začíná každé id, aby byla id na stránce jedinečná;\n"
    "                  mezery a uvozovky se vynechají; t1-, není-li zadána.\n"
    "  --footer-rows N posledních N řádků v <tfoot> se stylem posledního řádku;\n"
    "                  0: žádné.\n"
    "  --group-bodies  každá skupina řádků těla (velikost skupiny) ve vlastním\n"
    "                  <tbody>, se zapnutými <thead> a <tbody>\n"
    "                  (--no-group-bodies: vypnuto).\n"
    "  --remember-alignment\n"
    "                  zarovnání sloupců, které si zapamatovalo okno\n"
    "                  („Pamatovat zarovnání sloupců“), platí, když má tabulka\n"
    "                  stejný počet sloupců; --align má přednost.\n"
    "                  --no-remember-alignment: vypnuto.\n"
    "  --preset html5  nastavení tlačítka „HTML5“ v okně: žádné <center> ani\n"
    "                  valign, atributy class v uvozovkách a testovací stránka\n"
    "                  s <!DOCTYPE html> a stylem. Použije se po souboru\n"
    "                  parametrů a kalupa_nastaveni.ini, před ostatními volbami\n"
    "                  zde; kódování značek určuje dál --to.\n"
    "  --help          tento text.\n"
    "  --version       verze, " KALUPA_VERSION
    ".\n"
    "\n"
    "Volby tabulky od --spreadsheet po --remember-alignment a také --separator\n"
    "a --keep-markup mají výchozí hodnoty okna, uložené v kalupa_nastaveni.ini\n"
    "vedle souboru parametrů, jinak jsou vypnuté. Zadané volby mají přednost\n"
    "před tím, co o sobě říká tabulka HTML. TEXT se bere jako UTF-8, jak ho dává\n"
    "terminál.\n"
    "S --to utf-8 se znak, který Windows-1250 nemá, zapíše přímo, ne jako\n"
    "odkaz.\n"
    "\n"
    "Značky se zapíší bajt po bajtu: každý řádek následovaný CR LF, nebo jediný\n"
    "řádek bez konce řádku, když je zapnuto „Vše do jedné řádky“.\n"
    "\n"
    "Návratový kód: 0 úspěch; 1 převod se zastavil na číselném nastavení, které\n"
    "není celé číslo (nic se nezapsalo); 2 chybné použití, nečitelný vstup,\n"
    "soubor parametrů, který nelze načíst celý, nebo tabulka příliš velká pro\n"
    "limity či paměť (nic se nezapsalo).\n"
    "\n"
    "Zprávy a tento text jsou česky, když LC_ALL, LC_MESSAGES nebo LANG určují\n"
    "češtinu, jinak anglicky.\n";

const char* ConvertUsage(Language language) {
    return language == Language::Czech ? kConvertUsageCzech : kConvertUsage;
}

namespace {

// The language of the usage messages of this parse.
Language language = Language::English;

std::string say(const char* english, const char* czech) {
    return language == Language::Czech ? czech : english;
}

// An option of the converter's own; `apply` takes its value (empty for an
// option without one) and says what is wrong with it.
struct OwnOption {
    std::string_view name;
    bool takesValue;
    bool (*apply)(ConvertOptions& options, const std::string& value, std::string& error);
};

bool takeEncoding(const std::string& option, const std::string& name, ConvertOptions& options,
                  std::string& error) {
    const bool from = option == "--from";
    const std::optional<TextEncoding> encoding = EncodingNamed(name);
    if (from && name == "auto") {
        options.from = InputEncoding::Auto;
    } else if (from && name == "utf-16") {
        options.from = InputEncoding::Utf16;
    } else if (!encoding) {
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

constexpr std::array kOwnOptions = {
    OwnOption{"--help", false,
              [](ConvertOptions& o, const std::string&, std::string&) { return o.help = true; }},
    OwnOption{"--version", false,
              [](ConvertOptions& o, const std::string&, std::string&) { return o.version = true; }},
    OwnOption{"--params", true,
              [](ConvertOptions& o, const std::string& v, std::string&) {
                  o.paramsFile = v;
                  return true;
              }},
    OwnOption{"--output", true,
              [](ConvertOptions& o, const std::string& v, std::string&) {
                  o.outputFile = v;
                  return true;
              }},
    OwnOption{"--align", true,
              [](ConvertOptions& o, const std::string& v, std::string& error) {
                  for (const char c : v) {
                      if (c != 'L' && c != 'S' && c != 'P') {
                          error = say("--align takes the letters L, S and P only, not '",
                                      "--align bere jen písmena L, S a P, ne '") +
                                  v + "'";
                          return false;
                      }
                  }
                  o.alignment = v;
                  return true;
              }},
    OwnOption{"--from", true,
              [](ConvertOptions& o, const std::string& v, std::string& error) {
                  return takeEncoding("--from", v, o, error);
              }},
    OwnOption{"--to", true,
              [](ConvertOptions& o, const std::string& v, std::string& error) {
                  return takeEncoding("--to", v, o, error);
              }},
    OwnOption{"--preset", true,
              [](ConvertOptions& o, const std::string& v, std::string& error) {
                  o.preset = PresetNamed(v);
                  if (!o.preset) {
                      error =
                          say("--preset takes html5, not '", "--preset bere html5, ne '") + v + "'";
                  }
                  return o.preset.has_value();
              }},
    OwnOption{"--input", true,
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
                  return true;
              }},
    OwnOption{"--table", true,
              [](ConvertOptions& o, const std::string& v, std::string& error) {
                  std::size_t n = 0;
                  for (const char c : v) {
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
};

// The setting of "--name" or, for a flag, "--no-name", and whether it is the
// "--no-" form.
const SettingDescriptor* settingOption(std::string_view arg, bool& negated) {
    if (arg.substr(0, 2) != "--") {
        return nullptr;
    }
    arg.remove_prefix(2);
    negated = arg.substr(0, 3) == "no-";
    if (const SettingDescriptor* setting = SettingWithOption(negated ? arg.substr(3) : arg)) {
        if (!negated || setting->kind == SettingKind::Flag) {
            return setting;
        }
    }
    negated = false;
    return SettingWithOption(arg);
}

}  // namespace

std::optional<ConvertOptions> ParseConvertOptions(const std::vector<std::string>& args,
                                                  std::string& error, Language messages) {
    language = messages;
    ConvertOptions options;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The value of an option that takes one: the next argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + say(" needs a value", " potřebuje hodnotu");
                return false;
            }
            out = args[++i];
            return true;
        };
        if (onlyFiles || a == "-" || a.empty() || a[0] != '-') {
            if (options.inputFile) {
                error =
                    say("only one input file can be given", "vstupní soubor může být jen jeden");
                return std::nullopt;
            }
            options.inputFile = a;
            continue;
        }
        if (a == "--") {
            onlyFiles = true;
            continue;
        }
        const auto own = std::find_if(kOwnOptions.begin(), kOwnOptions.end(),
                                      [&a](const OwnOption& o) { return o.name == a; });
        if (own != kOwnOptions.end()) {
            std::string v;
            if ((own->takesValue && !value(v)) || !own->apply(options, v, error)) {
                return std::nullopt;
            }
            continue;
        }
        bool negated = false;
        if (const SettingDescriptor* setting = settingOption(a, negated)) {
            SettingOption given{setting};
            if (setting->kind == SettingKind::Flag) {
                given.on = !negated;
            } else {
                std::string v;
                if (!value(v)) {
                    return std::nullopt;
                }
                if (setting->digitsOnly &&
                    (v.empty() || v.find_first_not_of("0123456789") != std::string::npos ||
                     !TryStrToInt(v))) {
                    error = a +
                            say(" takes a whole number of 0 or more, not '",
                                " bere celé číslo 0 nebo větší, ne '") +
                            v + "'";
                    return std::nullopt;
                }
                // Arguments come from a terminal, as UTF-8.
                given.text = OneLineText(Utf8ToText(v));
            }
            options.settings.push_back(std::move(given));
            continue;
        }
        error = say("unknown option ", "neznámá volba ") + a;
        return std::nullopt;
    }
    if (options.inputFile && *options.inputFile == "-") {
        options.inputFile.reset();
    }
    if (options.table && options.input != InputFormat::Html) {
        error = say("--table needs --input html", "--table potřebuje --input html");
        return std::nullopt;
    }
    return options;
}

}  // namespace kalupa
