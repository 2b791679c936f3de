/*
 * Chooses between Czech and English from the values of the locale variables. The overload without
 * arguments reads the environment and passes the values on, so the decision itself depends only on
 * its arguments.
 */
#include "platform/language.h"

#include <cstdlib>
#include <string_view>

namespace kalupa {
namespace {

bool set(const char* value) {
    return value != nullptr && *value != '\0';
}

// "cs", "cs_CZ", "cs_CZ.UTF-8", "cs@euro": the language part is "cs".
bool names(std::string_view locale, std::string_view code) {
    // The code must be followed by the end or a separator, so "csb_PL" is not taken for "cs".
    return locale.substr(0, code.size()) == code &&
           (locale.size() == code.size() ||
            locale.find_first_of("_.@", code.size()) == code.size());
}

}  // namespace

Language MessageLanguage(const char* language, const char* lcAll, const char* lcMessages,
                         const char* lang) {
    const char* locale = set(lcAll) ? lcAll : set(lcMessages) ? lcMessages : set(lang) ? lang : "";
    const std::string_view name(locale);
    // This comes before LANGUAGE is looked at, so a C locale, "C.UTF-8" included, gives English
    // even with LANGUAGE=cs.
    if (name.empty() || name == "C" || name == "POSIX" || names(name, "C")) {
        return Language::English;
    }
    if (set(language)) {
        std::string_view list(language);
        while (!list.empty()) {
            const std::size_t colon = list.find(':');
            const std::string_view entry = list.substr(0, colon);
            if (names(entry, "cs")) {
                return Language::Czech;
            }
            if (names(entry, "en")) {
                return Language::English;
            }
            // Entries in other languages, and empty ones, are passed over: "de:en:cs" gives
            // English.
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
    }
    return names(name, "cs") ? Language::Czech : Language::English;
}

Language MessageLanguage() {
    return MessageLanguage(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                           std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace kalupa
