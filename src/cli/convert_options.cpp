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
    "                      [--to ENCODING] [--output FILE] [--spreadsheet]\n"
    "                      [--cell-break TEXT] [--escape] [--caption TEXT]\n"
    "                      [--row-spans] [--accessible-headers] [--header-columns N]\n"
    "                      [--header-ids] [--id-prefix TEXT] [--footer-rows N]\n"
    "                      [--group-bodies] [--remember-alignment] [--preset html5]\n"
    "                      [FILE]\n"
    "       kalupa-convert --help | --version\n"
    "\n"
    "Turns a tab-separated table into HTML table markup, exactly as Kalupa's\n"
    "\"Konverze do bun\xC4\x9Bk\" and \"Konverze do TABLE\" do in the window.\n"
    "\n"
    "  FILE            the table: lines are rows (CR LF, CR or LF end a line),\n"
    "                  tabs separate cells; Windows-1250 bytes, taken as they are,\n"
    "                  unless --from says otherwise.\n"
    "                  Standard input when absent or \"-\".\n"
    "  --params FILE   the settings: a Kalupa parameter file (data_kalupa.dat).\n"
    "                  Without it, data_kalupa.dat beside this program when it\n"
    "                  exists, else the one the window saves in\n"
    "                  $XDG_CONFIG_HOME/kalupa/ (~/.config/kalupa/) when it\n"
    "                  exists, else the default settings. Never written.\n"
    "  --align CODES   alignment of data columns 1, 2, ...: one letter each,\n"
    "                  L left, S centre, P right; missing codes are L, extra\n"
    "                  codes are ignored.\n"
    "  --from ENCODING the input's encoding: windows-1250 (the default), utf-8,\n"
    "                  or auto: UTF-8 when the input starts with a byte-order\n"
    "                  mark or is valid UTF-8 with a character beyond ASCII,\n"
    "                  else Windows-1250. Characters Windows-1250 lacks become\n"
    "                  numeric character references (&#8594; for U+2192).\n"
    "  --to ENCODING   the markup's encoding: windows-1250 (the default) or\n"
    "                  utf-8 (no byte-order mark).\n"
    "  --output FILE   write the markup to FILE (created, or replaced only once\n"
    "                  complete) instead of standard output.\n"
    "  --spreadsheet   read cells as spreadsheets copy them: a cell in double\n"
    "                  quotes runs to its closing quote, across tabs and line\n"
    "                  breaks, and \"\" in it is one quote (--no-spreadsheet: off).\n"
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
    "The table options from --spreadsheet to --remember-alignment default to\n"
    "the window's, kept in kalupa_nastaveni.ini beside the parameter file, else\n"
    "off.\n"
    "TEXT is taken as UTF-8, as a terminal gives it. With --to utf-8 a\n"
    "character Windows-1250 lacks is written as itself, not as a reference.\n"
    "\n"
    "The markup is written byte for byte: each line followed by CR LF, or a\n"
    "single line without a line break when \"V\xC5\xA1"
    "e do jedn\xC3\xA9 \xC5\x99\xC3\xA1"
    "dky\" is on.\n"
    "\n"
    "Exit status: 0 success; 1 the conversion stopped on a number setting that\n"
    "is no whole number (nothing written); 2 a usage error, an unreadable input\n"
    "(such as a quote never closed with --spreadsheet), a parameter file that\n"
    "cannot be loaded whole, or a table too large for the limits or the memory\n"
    "(nothing written).\n"
    "\n"
    "Messages and this text are in Czech when LC_ALL, LC_MESSAGES or LANG name\n"
    "Czech, in English otherwise.\n";

const char* const kConvertUsageCzech =
    "Použití: kalupa-convert [--params SOUBOR] [--align KÓDY] [--from KÓDOVÁNÍ]\n"
    "                        [--to KÓDOVÁNÍ] [--output SOUBOR] [--spreadsheet]\n"
    "                        [--cell-break TEXT] [--escape] [--caption TEXT]\n"
    "                        [--row-spans] [--accessible-headers] [--header-columns N]\n"
    "                        [--header-ids] [--id-prefix TEXT] [--footer-rows N]\n"
    "                        [--group-bodies] [--remember-alignment] [--preset html5]\n"
    "                        [SOUBOR]\n"
    "         kalupa-convert --help | --version\n"
    "\n"
    "Převede tabulku oddělenou tabulátory na značky tabulky HTML přesně tak,\n"
    "jak to v okně Kalupy dělají „Konverze do buněk“ a „Konverze do TABLE“.\n"
    "\n"
    "  SOUBOR          tabulka: řádky jsou řádky tabulky (řádek končí CR LF, CR\n"
    "                  nebo LF), tabulátory oddělují buňky; bajty Windows-1250,\n"
    "                  brané tak, jak jsou, pokud --from neříká jinak.\n"
    "                  Standardní vstup, když chybí nebo je „-“.\n"
    "  --params SOUBOR nastavení: soubor parametrů Kalupy (data_kalupa.dat).\n"
    "                  Bez něj data_kalupa.dat vedle tohoto programu, pokud\n"
    "                  existuje, jinak ten, který ukládá okno do\n"
    "                  $XDG_CONFIG_HOME/kalupa/ (~/.config/kalupa/), pokud\n"
    "                  existuje, jinak výchozí nastavení. Nikdy se nezapisuje.\n"
    "  --align KÓDY    zarovnání datových sloupců 1, 2, ...: po jednom písmenu,\n"
    "                  L vlevo, S na střed, P vpravo; chybějící kódy jsou L,\n"
    "                  nadbytečné se přeskočí.\n"
    "  --from KÓDOVÁNÍ kódování vstupu: windows-1250 (výchozí), utf-8, nebo\n"
    "                  auto: UTF-8, když vstup začíná značkou BOM nebo je\n"
    "                  platným UTF-8 se znakem mimo ASCII, jinak Windows-1250.\n"
    "                  Znaky, které Windows-1250 nemá, se zapíší jako číselné\n"
    "                  odkazy (&#8594; za U+2192).\n"
    "  --to KÓDOVÁNÍ   kódování výstupu: windows-1250 (výchozí) nebo utf-8\n"
    "                  (bez značky BOM).\n"
    "  --output SOUBOR zapsat značky do SOUBORU (vytvoří se, nebo se nahradí,\n"
    "                  až když je celý) místo na standardní výstup.\n"
    "  --spreadsheet   číst buňky tak, jak je kopírují tabulkové procesory:\n"
    "                  buňka v uvozovkách sahá k uzavírací uvozovce, přes\n"
    "                  tabulátory i konce řádků, a \"\" v ní je jedna uvozovka\n"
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
    "Volby tabulky od --spreadsheet po --remember-alignment mají výchozí\n"
    "hodnoty okna, uložené v kalupa_nastaveni.ini vedle souboru parametrů,\n"
    "jinak jsou vypnuté. TEXT se bere jako UTF-8, jak ho dává terminál.\n"
    "S --to utf-8 se znak, který Windows-1250 nemá, zapíše jako on sám, ne\n"
    "jako odkaz.\n"
    "\n"
    "Značky se zapíší bajt po bajtu: každý řádek následovaný CR LF, nebo jediný\n"
    "řádek bez konce řádku, když je zapnuto „Vše do jedné řádky“.\n"
    "\n"
    "Návratový kód: 0 úspěch; 1 převod se zastavil na číselném nastavení, které\n"
    "není celé číslo (nic se nezapsalo); 2 chybné použití, nečitelný vstup\n"
    "(např. neuzavřená uvozovka s --spreadsheet), soubor parametrů, který nelze\n"
    "načíst celý, nebo tabulka příliš velká pro limity či paměť (nic se\n"
    "nezapsalo).\n"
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
        options.from.reset();
    } else if (!encoding) {
        error =
            option + say(" takes windows-1250", " bere windows-1250") +
            (from ? say(", utf-8 or auto", ", utf-8 nebo auto") : say(" or utf-8", " nebo utf-8")) +
            say(", not '", ", ne '") + name + "'";
        return false;
    } else if (from) {
        options.from = *encoding;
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
                    error = a + " takes a whole number of 0 or more, not '" + v + "'";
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
    return options;
}

}  // namespace kalupa
