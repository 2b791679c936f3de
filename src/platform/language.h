#pragma once

namespace kalupa {

// The two languages the program speaks: the window is Czech; kalupa-convert
// follows the locale, as command-line tools do.
enum class Language { Czech, English };

// The language of messages to a terminal, from the locale's variables as
// gettext reads them: the locale is LC_ALL, else LC_MESSAGES, else LANG (the
// first that is set and not empty); in the C or POSIX locale, or none,
// English. Otherwise the first entry of LANGUAGE (a list such as "cs:en")
// that is Czech or English decides, and without one the locale: Czech when
// it names Czech ("cs", "cs_CZ.UTF-8"), English for any other. Null
// arguments count as unset.
Language MessageLanguage(const char* language, const char* lcAll, const char* lcMessages,
                         const char* lang);
// The same from this process's environment.
Language MessageLanguage();

}  // namespace kalupa
