#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace kalupa {

class Document;

// The program's own settings that the parameter file has no line for
// (data_kalupa.dat keeps exactly its lines), kept in a small file of their
// own beside it: one "key=value" line each, values as Windows-1250
// bytes with "\\", "\n", "\r" and "\t" written escaped. A missing file, an
// unreadable one or a line that is no "key=value" gives the defaults for
// what it could not tell; unknown keys are kept and written back.
class OwnSettings {
public:
    static constexpr std::string_view kFileName = "kalupa_nastaveni.ini";
    // A settings file holds a few short lines; one larger than this is none.
    static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 10;

    // How a load went. Only a regular file of at most kMaxFileBytes is read,
    // and never by waiting (a FIFO is no settings file).
    enum class LoadResult {
        Loaded,
        Missing,     // nothing at the path (or a path through a file)
        NotRegular,  // a folder, a device, a FIFO, ...
        TooLarge,
        Unreadable,  // `error` says why
    };

    // The settings file in the folder of the parameter file at `paramFilePath`.
    static std::string PathBeside(const std::string& paramFilePath);

    // Replaces the values with the file's; when it could not be read, the
    // values are empty, so every getter gives its default.
    LoadResult Load(const std::string& path, SystemError& error);
    LoadResult Load(const std::string& path) {
        SystemError ignored;
        return Load(path, ignored);
    }
    // Writes every value; the old file is replaced whole or left as it was.
    bool Save(const std::string& path, SystemError& error) const;

    std::string text(std::string_view key, std::string_view fallback = {}) const;
    bool flag(std::string_view key, bool fallback) const;
    void setText(std::string_view key, std::string_view value);
    void setFlag(std::string_view key, bool on);
    void erase(std::string_view key);
    // No value was read or set: nothing to keep.
    bool empty() const { return values_.empty(); }

    // The file's content for the current values.
    std::string Serialize() const;
    // Takes the values from a file's content (as Load does).
    void Parse(std::string_view content);

private:
    std::map<std::string, std::string, std::less<>> values_;
};

// The key of the columns' alignment codes, kept while rememberAlignment is on.
inline constexpr std::string_view kColumnAlignmentKey = "columnAlignment";

// The document's settings of the own settings file, from `file`: a key the
// file has with a value fit for the setting (a flag "1" or "0", a choice one
// of its two values, a count digits only) gives the setting that value; every
// other setting takes its default. Texts are one-line texts. The document then has no change of
// them to save. The kept alignment codes (L, S, P only) become the
// document's remembered alignment.
void ApplyOwnSettings(const OwnSettings& file, Document& document);

// Writes the document's own-file settings that changed since into `file`,
// and forgets the changes; with rememberAlignment on, the remembered
// alignment codes too, and with it off none.
void StoreOwnSettings(Document& document, OwnSettings& file);

// A text as a one-line setting holds it: a CR or LF (from a hand-edited file
// or the command line) becomes a blank, so that the markup keeps its line ends.
std::string OneLineText(std::string_view text);

}  // namespace kalupa
