#include "html/table_for_pasting.h"

#include "html/generator.h"
#include "html/generator_input.h"
#include "platform/error.h"

namespace kalupa {

std::string TableMarkupForPasting(const Document& document) {
    GeneratorInput input = MakeGeneratorInput(document);
    input.inlineAlignment = true;
    // The styles make every cell longer than the bound checked above.
    if (OutputSizeBound(input) > kMaxOutputBytes) {
        throw TableTooLarge();
    }
    std::string markup;
    const GeneratorResult result = GenerateTable(input, markup);
    if (result.error) {
        throw Error(*result.error, result.errorEnglish);
    }
    return markup;
}

}  // namespace kalupa
