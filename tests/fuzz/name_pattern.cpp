// The name-pattern matcher on any pattern and name: no crash, and no blow-up in time on
// patterns such as "*a*a*a*a*a*a*b" (libFuzzer's -timeout catches a slow match). The
// first NUL separates the pattern from the name.
#include "fuzz/FuzzSupport.h"
#include "scan/NamePattern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    if (split == std::string_view::npos) return 0;
    const NamePattern pattern(DecodeFileName(input.substr(0, split)));
    const std::string_view name = input.substr(split + 1);
    const bool matches = pattern.Matches(name);
    // "*" matches every name, and a name matches itself when it holds no wildcard.
    fuzz::Require(NamePattern(QStringLiteral("*")).Matches(name), "\"*\" matches every name");
    if (name.find_first_of("*?") == std::string_view::npos && !name.empty()) {
        fuzz::Require(NamePattern(DecodeFileName(name)).Matches(name), "a name matches itself");
    }
    (void)matches;
    return 0;
}
