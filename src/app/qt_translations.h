#pragma once

class QCoreApplication;

namespace kalupa {

// Makes Qt's own texts (file dialogs, the context menus of text fields, the
// standard buttons of message boxes) Czech, whatever the user's locale, by
// loading Qt's Czech translations from the folder Qt reports for them. The
// translators belong to `app`; true when the base translation was found.
bool InstallQtTranslations(QCoreApplication& app);

}  // namespace kalupa
