// Runs a fuzz target without libFuzzer: every file of the given corpus folders once, then a
// bounded number of deterministic mutations of them (bit flips, byte changes, cuts, repeats),
// so that ctest exercises each reader beyond its seeds on every build.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void RunOne(const std::vector<std::uint8_t>& input) {
    // A copy of exactly the input's size, so ASan sees reads past its end.
    std::vector<std::uint8_t> copy(input);
    LLVMFuzzerTestOneInput(copy.empty() ? nullptr : copy.data(), copy.size());
}

std::vector<std::uint8_t> Mutate(std::vector<std::uint8_t> v, std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 5);
    int rounds = 1 + static_cast<int>(rng() % 4);
    for (int r = 0; r < rounds; ++r) {
        std::size_t pos = v.empty() ? 0 : rng() % v.size();
        switch (kind(rng)) {
            case 0:
                if (!v.empty()) v[pos] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                break;
            case 1:
                if (!v.empty()) v[pos] = static_cast<std::uint8_t>(rng());
                break;
            case 2:
                if (!v.empty()) v.resize(pos);
                break;
            case 3:
                if (!v.empty()) v.insert(v.begin() + static_cast<long>(pos), v[pos]);
                break;
            case 4: {
                static const std::uint8_t specials[] = {0x00, 0xFF, 0x7F, 0x80, 0x0D, 0x0A, ':', 0x10};
                v.insert(v.begin() + static_cast<long>(pos), specials[rng() % sizeof specials]);
                break;
            }
            default:
                if (v.size() >= 4) {
                    std::size_t len = 1 + rng() % 4;
                    if (pos + len > v.size()) pos = v.size() - len;
                    for (std::size_t i = 0; i < len; ++i) v[pos + i] = 0xFF;
                }
                break;
        }
    }
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    long mutations = 0;
    std::vector<std::vector<std::uint8_t>> corpus;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--mutations=", 0) == 0) {
            mutations = std::strtol(arg.c_str() + 12, nullptr, 10);
            continue;
        }
        std::filesystem::path p(arg);
        if (std::filesystem::is_directory(p)) {
            std::vector<std::filesystem::path> files;
            for (const auto& e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file()) files.push_back(e.path());
            std::sort(files.begin(), files.end());
            for (const auto& f : files) corpus.push_back(ReadAll(f));
        } else if (std::filesystem::is_regular_file(p)) {
            corpus.push_back(ReadAll(p));
        }
    }
    corpus.push_back({});
    for (const auto& c : corpus) RunOne(c);
    std::mt19937 rng(20261214);
    for (long i = 0; i < mutations; ++i)
        RunOne(Mutate(corpus[static_cast<std::size_t>(i) % corpus.size()], rng));
    std::printf("replayed %zu corpus inputs and %ld mutations\n", corpus.size(), mutations);
    return 0;
}
