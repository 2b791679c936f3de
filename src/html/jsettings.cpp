/*
 * Gives code that knows only a control's name a way to the matching JSettings member. Each
 * function returns a span over a static constexpr array of name and member-pointer pairs, so the
 * span stays valid for the whole run and holds no values itself. The caller applies an entry to
 * its own object, as in settings.*entry.member.
 */
#include "html/jsettings.h"

#include <array>

namespace kalupa {

// clang-format off
#define KALUPA_FIELD(name) SettingsTextField{#name, &JSettings::name}
// Name and member pointer come from the same token, so renaming a member also renames the key it
// is found by.
#define KALUPA_FLAG(name) SettingsFlagField{#name, &JSettings::name}
// clang-format on

std::span<const SettingsTextField> SettingsTextFields() {
    // The array's size is deduced from its entries. A text field added to JSettings without an
    // entry here compiles, but stays invisible to code that walks this table.
    static constexpr std::array kFields = {
        KALUPA_FIELD(e1LP),   KALUPA_FIELD(e1SP),        KALUPA_FIELD(e1PP),
        KALUPA_FIELD(e1LZ),   KALUPA_FIELD(e1SZ),        KALUPA_FIELD(e1PZ),
        KALUPA_FIELD(e2LP),   KALUPA_FIELD(e2SP),        KALUPA_FIELD(e2PP),
        KALUPA_FIELD(e2LZ),   KALUPA_FIELD(e2SZ),        KALUPA_FIELD(e2PZ),
        KALUPA_FIELD(eJine),  KALUPA_FIELD(eVAlignMax),  KALUPA_FIELD(eMezeraPocet),
        KALUPA_FIELD(eTable), KALUPA_FIELD(eTRTH),       KALUPA_FIELD(eTRTD1),
        KALUPA_FIELD(eTRTD2), KALUPA_FIELD(eTRPosRadku), KALUPA_FIELD(eZL),
        KALUPA_FIELD(eZS),    KALUPA_FIELD(eZP),         KALUPA_FIELD(e1L),
        KALUPA_FIELD(e1S),    KALUPA_FIELD(e1P),         KALUPA_FIELD(e2L),
        KALUPA_FIELD(e2S),    KALUPA_FIELD(e2P),         KALUPA_FIELD(ePosL),
        KALUPA_FIELD(ePosS),  KALUPA_FIELD(ePosP),
    };
    return kFields;
}

std::span<const SettingsFlagField> SettingsFlagFields() {
    static constexpr std::array kFields = {
        KALUPA_FLAG(chbTdDoRady),      KALUPA_FLAG(chbTable),           KALUPA_FLAG(chbCentrovat),
        KALUPA_FLAG(chbTHeadBody),     KALUPA_FLAG(chbVkladat),         KALUPA_FLAG(rbNbsp),
        KALUPA_FLAG(rbJine),           KALUPA_FLAG(chbVseDoJedneRadky), KALUPA_FLAG(chbPosRadek),
        KALUPA_FLAG(chbSlucovatBunky), KALUPA_FLAG(chbValignTop),       KALUPA_FLAG(chbVAlignBR),
        KALUPA_FLAG(chbVAlignMax),     KALUPA_FLAG(chbOdskoky),         KALUPA_FLAG(rbTab),
        KALUPA_FLAG(rbMezery),         KALUPA_FLAG(chbTagyVelky),       KALUPA_FLAG(chbKonTH),
        KALUPA_FLAG(rbKonTHV),         KALUPA_FLAG(rbKonTHM),           KALUPA_FLAG(chbKonTD1),
        KALUPA_FLAG(rbKonTD1V),        KALUPA_FLAG(rbKonTD1M),          KALUPA_FLAG(chbKonTD2),
        KALUPA_FLAG(rbKonTD2V),        KALUPA_FLAG(rbKonTD2M),          KALUPA_FLAG(chbKonTDPos),
        KALUPA_FLAG(rbKonTDPosV),      KALUPA_FLAG(rbKonTDPosM),
    };
    return kFields;
}

// Kept apart from SettingsTextFields because these texts may hold line breaks, which the one-line
// fields do not expect.
std::span<const SettingsTextField> SettingsMemoFields() {
    static constexpr std::array kFields = {KALUPA_FIELD(memoTestPred), KALUPA_FIELD(memoTestZa)};
    return kFields;
}

#undef KALUPA_FIELD
#undef KALUPA_FLAG

}  // namespace kalupa
