/*
 * Turns a system error code into the Czech text a user reads. ErrorText tests for the separate
 * code of a non-regular file first, then walks a constant table of errno values, and builds a text
 * from the bare number when neither matches. It reads neither errno nor the locale, so the result
 * depends on the argument alone.
 */
#include "platform/error_text.h"

#include <array>
#include <cerrno>

#include "platform/error.h"

namespace kalupa {
namespace {

// The text points to a string literal, so an entry owns nothing and the whole table can be a
// compile-time constant.
struct ErrorWording {
    int code;
    const char* text;
};

// The C library's own Czech wording, where it has one.
constexpr std::array kWordings = {
    ErrorWording{ENOENT, "adresář nebo soubor neexistuje"},
    ErrorWording{EACCES, "přístup odepřen"},
    ErrorWording{EPERM, "operace není povolena"},
    ErrorWording{ENOSPC, "na zařízení není volné místo"},
    ErrorWording{EDQUOT, "překročena disková kvóta"},
    ErrorWording{EISDIR, "je to adresář"},
    ErrorWording{ENOTDIR, "není to adresář"},
    ErrorWording{EROFS, "systém souborů je pouze pro čtení"},
    ErrorWording{EIO, "chyba vstupu/výstupu"},
    ErrorWording{EEXIST, "soubor již existuje"},
    ErrorWording{ENAMETOOLONG, "příliš dlouhé jméno souboru"},
    ErrorWording{ELOOP, "příliš mnoho úrovní symbolických odkazů"},
    ErrorWording{EFBIG, "soubor je příliš velký"},
    ErrorWording{ENOMEM, "nelze alokovat paměť"},
    ErrorWording{EMFILE, "překročen limit počtu otevřených souborů"},
    ErrorWording{ENFILE, "v celém systému je příliš mnoho otevřených souborů"},
    ErrorWording{EBUSY, "zařízení nebo zdroj jsou používány"},
    ErrorWording{ETXTBSY, "soubor je používán"},
    ErrorWording{ENXIO, "takové zařízení nebo adresa neexistuje"},
    ErrorWording{ENODEV, "takové zařízení neexistuje"},
    ErrorWording{ESTALE, "zastaralý ukazatel na soubor"},
    ErrorWording{EINVAL, "nepřípustný argument"},
    ErrorWording{EPIPE, "roura přerušena"},
    ErrorWording{EAGAIN, "prostředek je dočasně nepřístupný"},
    ErrorWording{EINTR, "přerušené volání systému"},
};

}  // namespace

std::string ErrorText(int code) {
    if (code == kErrNotRegularFile) {
        return "není to obyčejný soubor";
    }
    // The scan needs no order among the entries; the first match wins.
    for (const ErrorWording& wording : kWordings) {
        if (wording.code == code) {
            return wording.text;
        }
    }
    // A code without an entry, say 9999, gives "systémová chyba č. 9999".
    return "systémová chyba č. " + std::to_string(code);
}

}  // namespace kalupa
