/*
 * Converts UTF-8 and UTF-16 input to the program's text in two steps: PlanDecoding settles the
 * encoding and counts the result's size, then Decode allocates that size once and fills it.
 * Knowing the sizes first lets UTF-8 parts be written in parallel. The plan's parts are views of
 * the input, which must stay alive and unchanged until Decode is done.
 */
#include "cli/input_decoding.h"

#include <algorithm>
#include <optional>

#include "platform/huge_pages.h"
#include "platform/parallel_for.h"
#include "platform/text_lines.h"

namespace kalupa {

Decoding PlanDecoding(const std::string& input, InputEncoding encoding, int threads) {
    Decoding plan;
    // UTF-16 by its mark, or without one by where its NULs stand.
    const std::optional<Utf16Order> utf16 = RecognisedUtf16(input);
    if (encoding == InputEncoding::Utf16 || (encoding == InputEncoding::Auto && utf16)) {
        plan.kind = Decoding::Kind::Utf16;
        // UTF-16 that was asked for but not recognised is read as little-endian.
        plan.order = utf16.value_or(Utf16Order::LittleEndian);
        plan.size = Utf16TextSize(input, plan.order);
        return plan;
    }
    std::optional<TextEncoding> from;
    if (encoding != InputEncoding::Auto) {
        from = encoding == InputEncoding::Utf8 ? TextEncoding::Utf8 : TextEncoding::Windows1250;
    }
    const std::vector<std::string_view> parts =
        LineAlignedParts(input, std::size_t{1} << 20, threads);
    const auto count = static_cast<int>(parts.size());
    if (!from) {
        std::vector<Utf8Scan> scans(parts.size());
        RunInParts(count, [&](int k) {
            const auto i = static_cast<std::size_t>(k);
            scans[i] = ScanUtf8(parts[i]);
        });
        const auto found = [&scans](Utf8Scan scan) {
            return std::find(scans.begin(), scans.end(), scan) != scans.end();
        };
        // One invalid part rules out UTF-8 for the whole input unless it starts with the mark.
        // Plain ASCII has no multi-byte part and stays Windows-1250, with the same bytes.
        from = StartsWithByteOrderMark(input) ||
                       (!found(Utf8Scan::Invalid) && found(Utf8Scan::MultiByte))
                   ? TextEncoding::Utf8
                   : TextEncoding::Windows1250;
    }
    if (*from == TextEncoding::Windows1250) {
        plan.size = input.size();
        return plan;
    }
    // A byte that starts no valid sequence becomes eight ("&#65533;"): the
    // text's size is counted before it is made.
    plan.kind = Decoding::Kind::Utf8;
    plan.parts = parts;
    plan.sizes.assign(parts.size(), 0);
    RunInParts(count, [&](int k) {
        const auto i = static_cast<std::size_t>(k);
        // Decode passes the same i == 0, so the counted and written sizes agree.
        plan.sizes[i] = Utf8TextSize(parts[i], i == 0);
    });
    for (const std::size_t size : plan.sizes) {
        plan.size += size;
    }
    return plan;
}

std::string Decode(const std::string& input, const Decoding& plan) {
    std::string text;
    ReserveHuge(text, plan.size);
    text.resize(plan.size);
    if (plan.kind == Decoding::Kind::Utf16) {
        WriteUtf16AsText(input, plan.order, text.data());
        return text;
    }
    // Sizes 5, 8 and 3 give offsets 0, 5 and 13: the ranges never overlap, so the parts need no
    // lock.
    std::vector<std::size_t> offsets(plan.parts.size(), 0);
    for (std::size_t i = 1; i < offsets.size(); ++i) {
        offsets[i] = offsets[i - 1] + plan.sizes[i - 1];
    }
    RunInParts(static_cast<int>(plan.parts.size()), [&](int k) {
        const auto i = static_cast<std::size_t>(k);
        WriteUtf8AsText(plan.parts[i], i == 0, text.data() + offsets[i]);
    });
    return text;
}

}  // namespace kalupa
