/*
 * Sets the window state's start values and builds the parameter file's path; Reset overwrites what
 * ReadCommandLine stores, so it has to run first.
 */
#include "state/app_state.h"

namespace kalupa {

void AppState::Reset(const std::string& programDir, const std::string& homeDir,
                     const std::string& caption) {
    versionText = kVersionText;
    saveParamsOnClose = true;
    doAllAndClose = false;
    richCopy = false;
    saveParamsEnabled = true;
    lastTextFile.clear();
    lastHtmlFile.clear();
    lastTextDir = homeDir;
    lastHtmlDir = homeDir;
    baseCaption = caption;
    paramFileName = kDefaultParamFileName;
    paramDir = programDir;
}

std::string AppState::ParamFilePath() const {
    if (!paramFileName.empty() && paramFileName.front() == '/') {
        return paramFileName;
    }
    // No separator is put in: "/a/" and "x.dat" give "/a/x.dat", but "/a" would give "/ax.dat".
    return paramDir + (paramFileName.empty() ? std::string(kDefaultParamFileName) : paramFileName);
}

}  // namespace kalupa
