/*
 * Keeps settings as key and value texts in a sorted map, turns that map into file bytes and back,
 * and carries values between it and a Document. Load checks and reads the file and hands its bytes
 * to Parse; ApplyOwnSettings then sets the document from the map. In the other direction
 * StoreOwnSettings copies changed settings into the map, and Save writes what Serialize makes of
 * it. The map holds values unescaped; escapes exist only in the file's bytes.
 */
#include "params/own_settings.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "document/document.h"
#include "platform/ascii.h"

#include "platform/file_handle.h"
#include "platform/path.h"
#include "platform/replace_file.h"
#include "platform/str_to_int.h"

namespace kalupa {
namespace {

// Keeps a value on one physical line, which Parse relies on when it cuts at LF. The backslash is
// doubled too: without that, the text C:\new would be stored as it is and read back with a line
// feed in place of \n.
std::string escaped(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string unescaped(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and stays; the test also keeps the
        // ++i below within the text.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        // The character after the backslash is consumed here, so a doubled backslash followed by n
        // gives one backslash and the letter n, not a line feed.
        switch (value[++i]) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case '\\':
                out += '\\';
                break;
            default:  // not an escape of ours: kept as it stands
                out += '\\';
                out += value[i];
        }
    }
    return out;
}

}  // namespace

std::string OwnSettings::PathBeside(const std::string& paramFilePath) {
    return ExtractFilePath(paramFilePath) + std::string(kFileName);
}

// `error` is set only when a system call or the read fails. NotRegular, and TooLarge found from
// the size alone, leave it as the caller passed it, so the result has to be looked at first.
OwnSettings::LoadResult OwnSettings::Load(const std::string& path, SystemError& error) {
    values_.clear();
    // Not blocking: opening a FIFO for reading would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error.code = errno;
        // No file, or a path through one (a settings folder that is none).
        return errno == ENOENT || errno == ENOTDIR ? LoadResult::Missing : LoadResult::Unreadable;
    }
    struct stat st {};
    LoadResult result = LoadResult::Loaded;
    std::string content;
    // The check asks the open descriptor, not the path, so it describes the very file that is read
    // below even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        error.code = errno;
        result = LoadResult::Unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        result = LoadResult::NotRegular;
    } else if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) {
        result = LoadResult::TooLarge;
    } else if (!ReadAll(fd, content, error, kMaxFileBytes)) {
        // The limit is given to the read as well, since the file can grow after its size was
        // taken; EFBIG from there counts as too large, not as a read error.
        result = error.code == EFBIG ? LoadResult::TooLarge : LoadResult::Unreadable;
    }
    FileClose(fd);
    if (result == LoadResult::Loaded) {
        Parse(content);
    }
    return result;
}

bool OwnSettings::Save(const std::string& path, SystemError& error) const {
    return ReplaceFileContent(path, Serialize(), error);
}

void OwnSettings::Parse(std::string_view content) {
    values_.clear();
    std::size_t begin = 0;
    while (begin < content.size()) {
        std::size_t end = content.find('\n', begin);
        if (end == std::string_view::npos) {
            end = content.size();
        }
        std::string_view line = content.substr(begin, end - begin);
        // For a last line without LF this is one past the size, which ends the loop.
        begin = end + 1;
        // Accepts a file saved with CR LF. A CR that belongs to a value is not lost, because it is
        // written escaped.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::size_t equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos ||
            equals == 0) {
            continue;
        }
        // Only the first "=" divides, so "a=b=c" is key "a" with value "b=c". Blanks around either
        // part are kept, and of two lines with the same key the later wins.
        values_[std::string(line.substr(0, equals))] = unescaped(line.substr(equals + 1));
    }
}

// Lines come out in key order, whatever order the file had, and comment lines of a loaded file are
// not carried over. Keys are written unescaped, so they must hold no "=" or line break and not
// start with "#".
std::string OwnSettings::Serialize() const {
    std::string out = "# Kalupa\n";
    for (const auto& [key, value] : values_) {
        out += key;
        out += '=';
        out += escaped(value);
        out += '\n';
    }
    return out;
}

std::string OwnSettings::text(std::string_view key, std::string_view fallback) const {
    const auto found = values_.find(key);
    // A key stored with an empty value counts as found: it gives empty text, not the fallback.
    return found == values_.end() ? std::string(fallback) : found->second;
}

bool OwnSettings::flag(std::string_view key, bool fallback) const {
    const auto found = values_.find(key);
    if (found == values_.end()) {
        return fallback;
    }
    if (found->second == "1") {
        return true;
    }
    if (found->second == "0") {
        return false;
    }
    return fallback;
}

void OwnSettings::setText(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
}

void OwnSettings::setFlag(std::string_view key, bool on) {
    values_[std::string(key)] = on ? "1" : "0";
}

void OwnSettings::erase(std::string_view key) {
    if (const auto found = values_.find(key); found != values_.end()) {
        values_.erase(found);
    }
}

void ApplyOwnSettings(const OwnSettings& file, Document& document) {
    for (const SettingDescriptor& setting : SettingsTable()) {
        if (!setting.ownFile) {
            continue;
        }
        std::string stored = file.text(setting.key, setting.defaultValue);
        switch (setting.kind) {
            case SettingKind::Number:
                // A count the window lets hold digits only: anything else
                // (a hand-edited file) gives the default.
                if (setting.digitsOnly &&
                    (stored.empty() ||
                     stored.find_first_not_of("0123456789") != std::string::npos ||
                     !TryStrToInt(stored))) {
                    // The conversion test also catches digits that fit no int, such as
                    // 99999999999.
                    stored = std::string(setting.defaultValue);
                }
                document.setText(setting, stored);
                break;
            case SettingKind::Text:
            case SettingKind::Memo:
                document.setText(setting, OneLineText(stored));
                break;
            case SettingKind::Flag:
                document.setFlag(setting, file.flag(setting.key, setting.defaultValue == "1"));
                break;
            case SettingKind::Choice: {
                // Option 0 stands for firstValue and 1 for secondValue; a stored text that matches
                // neither leaves the default chosen here.
                int option = setting.defaultValue == "1" ? 1 : 0;
                if (EqualsIgnoringAsciiCase(stored, setting.firstValue)) {
                    option = 0;
                } else if (EqualsIgnoringAsciiCase(stored, setting.secondValue)) {
                    option = 1;
                }
                document.setChoice(setting, option);
                break;
            }
        }
    }
    // Kept only while the option is on; taken whatever the option says now,
    // so that a converter's --remember-alignment finds them too.
    std::string codes = file.text(kColumnAlignmentKey);
    // "Č" is the number code's Windows-1250 byte, as the file keeps it.
    if (codes.find_first_not_of("LSP\xC8") != std::string::npos) {
        codes.clear();  // a hand-edited value that is no codes: none kept
    }
    document.setRememberedAlignment(std::move(codes));
    // Has to come last: values just taken from the file must not count as changes that
    // StoreOwnSettings would write back.
    document.clearOwnFileChanges();
}

// Settings without a change keep whatever entry `file` has, or none, so a default is not written
// merely because it is in use.
void StoreOwnSettings(Document& document, OwnSettings& file) {
    for (const SettingDescriptor& setting : SettingsTable()) {
        if (!document.ownFileChanged(setting)) {
            continue;
        }
        switch (setting.kind) {
            case SettingKind::Text:
            case SettingKind::Number:
            case SettingKind::Memo:
                file.setText(setting.key, document.storedText(setting));
                break;
            case SettingKind::Flag:
                file.setFlag(setting.key, document.flag(setting));
                break;
            case SettingKind::Choice:
                file.setText(setting.key, document.choice(setting) == 1 ? setting.secondValue
                                                                        : setting.firstValue);
                break;
        }
    }
    // Forgotten when the option is turned off, so that turning it on later
    // starts afresh; kept as the file has them while nothing changed.
    const std::string& codes = document.rememberedAlignment();
    if (!document.settings().rememberAlignment) {
        if (document.ownFileChanged(Setting(SettingKey::rememberAlignment))) {
            file.erase(kColumnAlignmentKey);
        }
    } else if (!codes.empty() && file.text(kColumnAlignmentKey) != codes) {
        // Empty codes in the document do not overwrite those the file holds.
        file.setText(kColumnAlignmentKey, codes);
    }
    // From here the changes are held by `file` alone; nothing is on disk until its Save is called.
    document.clearOwnFileChanges();
}

std::string OneLineText(std::string_view text) {
    std::string out(text);
    // Each character is replaced by itself, so a CR LF pair becomes two blanks and the length
    // stays the same.
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return out;
}

}  // namespace kalupa
