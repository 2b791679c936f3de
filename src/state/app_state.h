#pragma once

#include <string>

#include "state/version.h"

namespace kalupa {

inline constexpr const char* kVersionText = KALUPA_VERSION;
inline constexpr const char* kDefaultParamFileName = "data_kalupa.dat";

// The main window's state besides its controls. The selection and the alignment
// codes of the cell grid live with the grid (CellTable).
struct AppState {
    std::string versionText = kVersionText;
    std::string paramFileName = kDefaultParamFileName;
    std::string paramDir;  // folder of the parameter file, with a trailing separator
    std::string lastTextFile;
    std::string lastTextDir;
    std::string lastHtmlFile;
    std::string lastHtmlDir;
    std::string baseCaption;
    bool doAllAndClose = false;
    // The batch mode's copy offers the markup as a table too (text/html).
    bool richCopy = false;
    bool saveParamsEnabled = true;
    bool saveParamsOnClose = true;

    // The start values: `programDir` is the executable's folder with its
    // trailing separator, `homeDir` the first folder of the file dialogs.
    void Reset(const std::string& programDir, const std::string& homeDir,
               const std::string& caption);

    // paramDir followed by paramFileName, or by the default name when that is
    // empty; an absolute paramFileName stands for itself.
    std::string ParamFilePath() const;
};

}  // namespace kalupa
