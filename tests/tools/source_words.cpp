/*
 * Finds the word numbers that C++ source refers to and records each one with the file:line of
 * every place it is used, plus a list of places whose word it cannot read. Tokenize turns each
 * file into tokens with comments, preprocessor lines and literal contents removed. Scanner then
 * makes two passes: the first collects, from every file, named integer constants, struct field
 * layouts and the positions of parameters named like a word. The second scans each file in turn
 * for tables, calls, returns and local variables, resolving each expression to numbers through
 * those definitions. ReadSourceTree supplies the files in a fixed, sorted order.
 */
#include "source_words.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

namespace vt_test {
namespace {

// One token. A string or character literal always carries the text "\"\"", so its contents can
// never match a name. `value` is set only for number tokens that read as integers, and `line` is
// the 1-based line where the token starts.
struct Token {
    enum Kind { kId, kNumber, kString, kPunct };
    Kind kind = kPunct;
    std::string text;
    std::optional<long long> value;  // an integer literal's value
    int line = 0;
};
using Tokens = std::vector<Token>;

// Casting to unsigned char keeps the <cctype> call defined for bytes above 127.
bool IdStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}
bool IdChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Reads an integer literal the way C++ spells it. "1'000u" loses the separator and the suffix and
// reads 1000. "0x1F" reads 31 through base 0, and "017" reads 15 as octal. "0b101" is parsed after
// its prefix in base 2 and reads 5.
std::optional<long long> IntegerValue(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\''), text.end());
    const bool hex = text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const bool binary = text.size() > 1 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B');
    // Hex is exempt from this test because its digits include e, E, f and F. A hex float such as
    // "0x1.8p3" is still rejected later, when stoll stops at the '.'.
    if (!hex && text.find_first_of(".eEfF") != std::string::npos) return std::nullopt;
    // Strips the unsigned, long and size suffixes in any order and case, so "10ull" becomes "10".
    while (!text.empty() && std::string_view("uUlLzZ").find(text.back()) != std::string_view::npos)
        text.pop_back();
    try {
        std::size_t used = 0;
        const long long v = binary ? std::stoll(text.substr(2), &used, 2) : std::stoll(text, &used, 0);
        // Any character that stoll did not consume means the text is not a plain integer. This
        // catches "08" read as octal, which stops at the '8'.
        if (used != (binary ? text.size() - 2 : text.size())) return std::nullopt;
        return v;
    } catch (...) {
        // stoll throws on empty or out-of-range text; such a literal simply has no value.
        return std::nullopt;
    }
}

// C++ text as tokens: comments and preprocessor lines dropped, every string or character
// literal one token, integer literals with their values.
Tokens Tokenize(const std::string& s) {
    Tokens out;
    const std::size_t n = s.size();
    std::size_t i = 0;
    int line = 1;
    // Stays true only until the first non-space character of a line, so '#' is taken as a
    // directive only at the start of a line.
    bool lineStart = true;
    // Adds the newlines inside a span that is skipped in one jump (a block comment or a raw
    // string), so the tokens after it keep their true line numbers.
    const auto countLines = [&](std::size_t from, std::size_t to) {
        line += static_cast<int>(std::count(s.begin() + static_cast<long>(from),
                                            s.begin() + static_cast<long>(std::min(to, n)), '\n'));
    };
    while (i < n) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
            lineStart = true;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            ++i;
            continue;
        }
        // Skips a whole directive, including lines continued with a backslash, and counts each
        // continued line. It stops before the final '\n' so that the newline branch counts that
        // line and sets lineStart again.
        if (c == '#' && lineStart) {
            while (i < n && s[i] != '\n') {
                if (s[i] == '\\' && i + 1 < n && s[i + 1] == '\n') {
                    ++line;
                    ++i;
                }
                ++i;
            }
            continue;
        }
        lineStart = false;
        // Like the directive, a line comment stops before its '\n' so the line count stays in the
        // newline branch.
        if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            while (i < n && s[i] != '\n') ++i;
            continue;
        }
        // An unterminated block comment runs to the end of the text.
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            const std::size_t end = s.find("*/", i + 2);
            const std::size_t next = end == std::string::npos ? n : end + 2;
            countLines(i, next);
            i = next;
            continue;
        }
        if (IdStart(c)) {
            std::size_t j = i;
            while (j < n && IdChar(s[j])) ++j;
            const std::string id = s.substr(i, j - i);
            // An encoding prefix is dropped so that the literal after it is read by the quote
            // branch below. A raw prefix instead needs its own reading, because the body may hold
            // quotes and backslashes.
            const bool prefix = id == "u8" || id == "L" || id == "u" || id == "U";
            const bool raw = id == "R" || id == "u8R" || id == "LR" || id == "uR" || id == "UR";
            // Raw string: the delimiter sits between '"' and '('. For R"x(a)x" the closing text is
            // )x" and everything up to it is one empty string token. A missing '(' or a missing
            // close swallows the rest of the file.
            if (j < n && s[j] == '"' && raw) {
                const std::size_t open = s.find('(', j);
                const std::string close = ")" + s.substr(j + 1, open - j - 1) + "\"";
                const std::size_t end = open == std::string::npos ? std::string::npos : s.find(close, open);
                const std::size_t next = end == std::string::npos ? n : end + close.size();
                out.push_back({Token::kString, "\"\"", std::nullopt, line});
                countLines(i, next);
                i = next;
                continue;
            }
            if (j < n && (s[j] == '"' || s[j] == '\'') && prefix) {
                i = j;  // the literal follows
                continue;
            }
            // Keywords are emitted as identifiers too; callers tell them apart through IsKeyword
            // and Is.
            out.push_back({Token::kId, id, std::nullopt, line});
            i = j;
            continue;
        }
        // A number may also start with '.', as in ".5". It runs over every identifier character,
        // '.' and digit separator, so "1.5f" and "0x1Fu" each stay one token.
        if (std::isdigit(static_cast<unsigned char>(c)) != 0 ||
            (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])) != 0)) {
            const bool hex = c == '0' && i + 1 < n && (s[i + 1] == 'x' || s[i + 1] == 'X');
            std::size_t j = i;
            while (j < n) {
                const char d = s[j];
                const char before = j > i ? s[j - 1] : '\0';
                // A sign belongs to the number only right after an exponent letter ('e'/'E', or
                // 'p'/'P' in hex). So "1e-5" is one token, while "3-1" splits at the '-', and so
                // does "0xe-1" because its 'e' is a hex digit.
                const bool exponentSign = (d == '+' || d == '-') && (hex ? (before == 'p' || before == 'P')
                                                                         : (before == 'e' || before == 'E'));
                if (IdChar(d) || d == '.' || d == '\'' || exponentSign)
                    ++j;
                else
                    break;
            }
            const std::string text = s.substr(i, j - i);
            out.push_back({Token::kNumber, text, IntegerValue(text), line});
            i = j;
            continue;
        }
        if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < n && s[j] != c && s[j] != '\n') j += s[j] == '\\' ? 2 : 1;
            out.push_back({Token::kString, "\"\"", std::nullopt, line});
            i = std::min(j + 1, n);
            continue;
        }
        // Only "::" and "->" are joined. ">>" stays two ">" tokens, so a pair of template closers
        // can be counted one angle at a time.
        if (i + 1 < n && ((c == ':' && s[i + 1] == ':') || (c == '-' && s[i + 1] == '>'))) {
            out.push_back({Token::kPunct, s.substr(i, 2), std::nullopt, line});
            i += 2;
            continue;
        }
        out.push_back({Token::kPunct, std::string(1, c), std::nullopt, line});
        ++i;
    }
    return out;
}

// Matches the text of an identifier, number or punctuation token; string tokens never match.
bool Is(const Token& t, std::string_view text) {
    return t.kind != Token::kString && t.text == text;
}
bool IsOpen(const Token& t) {
    return t.kind == Token::kPunct && (t.text == "(" || t.text == "[" || t.text == "{");
}
bool IsClose(const Token& t) {
    return t.kind == Token::kPunct && (t.text == ")" || t.text == "]" || t.text == "}");
}

// A name that says it holds a word number: "word", "words", or ending in "Word"/"Words".
bool IsWordName(std::string_view name) {
    // "captionWord", "kToolWords" and "word" qualify. "password" and "Wordy" do not, because the
    // suffix test is case-sensitive and must end the name.
    const auto endsWith = [name](std::string_view end) {
        return name.size() >= end.size() && name.substr(name.size() - end.size()) == end;
    };
    return name == "word" || name == "words" || endsWith("Word") || endsWith("Words");
}
// Named constants are spelt kName.
bool IsConstantName(std::string_view name) {
    // "kMax" and "k2" qualify; "kilo" and a lone "k" do not.
    return name.size() > 1 && name[0] == 'k' &&
           (std::isupper(static_cast<unsigned char>(name[1])) != 0 ||
            std::isdigit(static_cast<unsigned char>(name[1])) != 0);
}
bool IsIntegerType(std::string_view name) {
    // Only the last spelling of a type is tested: "std::uint16_t" ends in "uint16_t" and "long
    // long" ends in "long", so both match. "size_t" and "char" do not.
    static const char* const kTypes[] = {"int",     "short",   "long",    "unsigned", "int8_t",   "int16_t",
                                         "int32_t", "int64_t", "uint8_t", "uint16_t", "uint32_t", "uint64_t"};
    return std::find(std::begin(kTypes), std::end(kTypes), name) != std::end(kTypes);
}
bool IsKeyword(std::string_view name) {
    // Words that may stand just before a name or call without that name being declared, as in
    // "return GetWord(kX)". Callers use this list to tell a use from a declaration.
    static const char* const kWords[] = {"return",   "else",      "case",   "new",  "delete", "throw",
                                         "operator", "co_return", "sizeof", "do",   "goto",   "struct",
                                         "class",    "namespace", "enum",   "union"};
    return std::find(std::begin(kWords), std::end(kWords), name) != std::end(kWords);
}

// The index of the bracket that closes the one at `open`; the last token when none does.
std::size_t Close(const Tokens& t, std::size_t open) {
    // Counts every bracket kind on one shared depth, without pairing '(' with ')' in particular.
    // It relies on t[open] itself being an opener.
    int depth = 0;
    for (std::size_t i = open; i < t.size(); ++i) {
        if (IsOpen(t[i])) ++depth;
        if (IsClose(t[i]) && --depth == 0) return i;
    }
    // Unbalanced input: the caller's range then runs to the end of the file.
    return t.size() - 1;
}

struct Range {
    std::size_t begin;
    std::size_t end;  // one past
    std::size_t size() const { return end - begin; }
};

// The parts of [begin, end) between commas outside brackets (and outside template angles when
// `angles` is set).
std::vector<Range> Split(const Tokens& t, Range r, bool angles = false) {
    std::vector<Range> parts;
    int depth = 0;
    int angle = 0;
    std::size_t start = r.begin;
    for (std::size_t i = r.begin; i < r.end; ++i) {
        if (IsOpen(t[i])) ++depth;
        if (IsClose(t[i])) --depth;
        // '<' opens an angle only after an identifier, so "1 < 2" opens none. A '>' with no open
        // angle is ignored.
        if (angles && Is(t[i], "<") && i > r.begin && t[i - 1].kind == Token::kId) ++angle;
        if (angles && Is(t[i], ">") && angle > 0) --angle;
        if (depth == 0 && angle == 0 && Is(t[i], ",")) {
            parts.push_back({start, i});
            start = i + 1;
        }
    }
    if (start < r.end) parts.push_back({start, r.end});
    return parts;
}

// "src/ui/dlg.cpp" and "src/ui/dlg.h" both give "src/ui/dlg"; Visible pairs a header with its
// source this way.
std::string Stem(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

// `array` is set when the field is declared with [] or as std::array; its initialiser is then read
// literal by literal.
struct Field {
    std::string name;
    bool array = false;
};

// Definitions found in the files, each with the index of its file.
template <class T>
using Defs = std::map<std::string, std::vector<std::pair<std::size_t, T>>>;

class Scanner {
public:
    // Tokenizes every file up front. files_ keeps a reference to the caller's vector, so that
    // vector must outlive the Scanner.
    explicit Scanner(const std::vector<SourceFile>& files) : files_(files) {
        for (const SourceFile& f : files) tokens_.push_back(Tokenize(f.text));
    }

    // Every file's definitions are gathered before any file is scanned, so a use can see a
    // constant, layout or parameter from any file. file_ is the current file index, used by
    // Visible, Where and the definition maps. arrays_, unlike the others, is filled by ScanTables
    // during the second pass. An array element therefore resolves only from arrays in the same
    // file or in files earlier in the order.
    WordScan Run() {
        for (file_ = 0; file_ < files_.size(); ++file_) CollectDefinitions(tokens_[file_]);
        for (file_ = 0; file_ < files_.size(); ++file_) {
            const Tokens& t = tokens_[file_];
            ScanTables(t);
            ScanCalls(t);
            ScanReturns(t);
            ScanLocals(t);
        }
        // Moves the result out, so Run gives its result once.
        return std::move(scan_);
    }

private:
    // The definitions that a file sees: its own, else its header's (or source's), else all.
    template <class T>
    std::vector<const T*> Visible(const Defs<T>& defs, const std::string& name) const {
        std::vector<const T*> own, paired, all;
        const auto found = defs.find(name);
        if (found == defs.end()) return all;
        const std::string stem = Stem(files_[file_].path);
        for (const auto& [file, def] : found->second) {
            if (file == file_) own.push_back(&def);
            if (file != file_ && Stem(files_[file].path) == stem) paired.push_back(&def);
            all.push_back(&def);
        }
        return !own.empty() ? own : !paired.empty() ? paired : all;
    }

    std::string Where(const Tokens& t, std::size_t at) const {
        return files_[file_].path + ":" + std::to_string(t[at].line);
    }

    // Numbers outside 0..65535 are dropped. The set keeps each place once, however many times it
    // repeats a number.
    void Use(long long number, const std::string& where) {
        if (number >= 0 && number <= 0xFFFF) scan_.uses[static_cast<int>(number)].insert(where);
    }

    void CollectDefinitions(const Tokens& t) {
        for (std::size_t i = 0; i + 2 < t.size(); ++i) {
            // Named integer constants: kName = 12 ... or kName{12}.
            if (t[i].kind == Token::kId && (Is(t[i + 1], "=") || Is(t[i + 1], "{")) &&
                t[i + 2].kind == Token::kNumber && t[i + 2].value && i + 3 < t.size() &&
                (Is(t[i + 3], ";") || Is(t[i + 3], ",") || Is(t[i + 3], "}")) &&
                !(i > 0 && Is(t[i - 1], ".")))
                constants_[t[i].text].push_back({file_, *t[i + 2].value});
            // "enum class" is skipped. CollectStruct itself turns away a forward declaration.
            if ((Is(t[i], "struct") || Is(t[i], "class")) && t[i + 1].kind == Token::kId &&
                !(i > 0 && Is(t[i - 1], "enum")))
                CollectStruct(t, i);
            // Calls match here too, but CollectParameters rejects them because their arguments do
            // not read as "type name".
            if (t[i].kind == Token::kId && Is(t[i + 1], "(")) CollectParameters(t, i);
        }
    }

    void CollectStruct(const Tokens& t, std::size_t at) {
        // Steps over a base clause to the body's '{'. A ';' or '(' first means there is no body to
        // read.
        std::size_t open = at + 2;
        while (open < t.size() && !Is(t[open], "{") && !Is(t[open], ";") && !Is(t[open], "(")) ++open;
        if (open >= t.size() || !Is(t[open], "{")) return;
        const std::size_t close = Close(t, open);
        std::vector<Field> fields;
        std::vector<std::size_t> decl;
        // Ends one member declaration at its ';' and, if it is data, adds its field names in
        // order. The order matters because positional initialisers are matched to fields by index.
        const auto finish = [&]() {
            if (decl.empty()) return;
            const std::string& first = t[decl.front()].text;
            static const char* const kNotData[] = {"static",    "using",  "typedef",      "friend",
                                                   "enum",      "struct", "class",        "template",
                                                   "constexpr", "inline", "static_assert"};
            bool data = std::find(std::begin(kNotData), std::end(kNotData), first) == std::end(kNotData);
            // A '(' outside template angles marks a function declaration.
            // "std::function<void(int)> cb;" stays data because its '(' is inside the angles.
            int angle = 0;
            for (std::size_t k : decl) {
                if (Is(t[k], "<") && k > 0 && t[k - 1].kind == Token::kId) ++angle;
                if (Is(t[k], ">") && angle > 0) --angle;
                if (angle == 0 && Is(t[k], "(")) data = false;
            }
            if (data) {
                // Declarators split at commas outside angles; each name is the last identifier
                // before an initialiser, a bound or a bit-field width.
                std::vector<std::vector<std::size_t>> declarators(1);
                angle = 0;
                for (std::size_t k : decl) {
                    if (Is(t[k], "<") && k > 0 && t[k - 1].kind == Token::kId) ++angle;
                    if (Is(t[k], ">") && angle > 0) --angle;
                    if (angle == 0 && Is(t[k], ","))
                        declarators.emplace_back();
                    else
                        declarators.back().push_back(k);
                }
                const bool arrayType =
                    std::any_of(decl.begin(), decl.end(), [&](std::size_t k) { return Is(t[k], "array"); });
                for (const auto& d : declarators) {
                    Field f;
                    f.array = arrayType;
                    for (std::size_t k : d) {
                        if (Is(t[k], "=") || Is(t[k], "{") || Is(t[k], "[") || Is(t[k], ":")) {
                            f.array = f.array || Is(t[k], "[");
                            break;
                        }
                        // The last identifier before the stop is the name: "const char* label"
                        // gives label, and "int x : 3" gives x.
                        if (t[k].kind == Token::kId) f.name = t[k].text;
                    }
                    if (!f.name.empty()) fields.push_back(f);
                }
            }
            decl.clear();
        };
        for (std::size_t i = open + 1; i < close; ++i) {
            // Access specifiers are skipped whole, so "public :" does not join the next
            // declaration.
            if ((Is(t[i], "public") || Is(t[i], "private") || Is(t[i], "protected")) && Is(t[i + 1], ":")) {
                ++i;
                continue;
            }
            // After a member function body or a nested type no ';' follows, so the declaration is
            // cleared here. Nested types are still recorded, because CollectDefinitions reaches
            // their own "struct" tokens. A brace after a data declaration is its initialiser and
            // joins it.
            if (Is(t[i], "{")) {
                const std::size_t end = Close(t, i);
                const bool function =
                    std::any_of(decl.begin(), decl.end(), [&](std::size_t k) { return Is(t[k], "("); });
                const bool nested =
                    !decl.empty() && (Is(t[decl.front()], "struct") || Is(t[decl.front()], "class") ||
                                      Is(t[decl.front()], "enum") || Is(t[decl.front()], "union"));
                if (function || nested || decl.empty()) {
                    decl.clear();
                } else {
                    for (std::size_t k = i; k <= end; ++k) decl.push_back(k);  // brace initialiser
                }
                i = end;
                continue;
            }
            if (Is(t[i], ";")) {
                finish();
                continue;
            }
            // Parentheses and brackets are taken whole, so a '{' inside them is never read as a
            // body.
            if (IsOpen(t[i]) && !Is(t[i], "{")) {
                const std::size_t end = Close(t, i);
                for (std::size_t k = i; k <= end; ++k) decl.push_back(k);
                i = end;
                continue;
            }
            decl.push_back(i);
        }
        // A layout is recorded per file even with no fields, and a type declared in several files
        // keeps several layouts.
        structs_[t[at + 1].text].push_back({file_, fields});
    }

    // Parameters named like a word, in a declaration or definition `name(type a, type word)`.
    void CollectParameters(const Tokens& t, std::size_t at) {
        // Angles are honoured so that "std::map<int, int> m" counts as one parameter.
        const std::size_t close = Close(t, at + 1);
        const std::vector<Range> params = Split(t, {at + 2, close}, true);
        if (params.empty()) return;
        std::vector<std::size_t> wordIndices;
        for (std::size_t p = 0; p < params.size(); ++p) {
            Range r = params[p];
            for (std::size_t k = r.begin; k < r.end; ++k)
                if (Is(t[k], "=")) r.end = k;
            // Every parameter must read as type then name, or the whole list is rejected. This
            // turns away calls such as "f(3, word)" and "f(a, b)", and also unnamed parameters
            // such as "f(int)".
            if (r.size() < 2 || t[r.begin].kind != Token::kId || t[r.end - 1].kind != Token::kId) return;
            const Token& before = t[r.end - 2];
            if (!(before.kind == Token::kId || Is(before, "*") || Is(before, "&") || Is(before, ">"))) return;
            if (IsWordName(t[r.end - 1].text)) wordIndices.push_back(p);
        }
        // "Show(int id, int captionWord)" records index 1 under "Show". Indices from every
        // overload and file with that name are merged.
        for (std::size_t p : wordIndices) wordParameters_[t[at].text].insert(p);
    }

    // The numbers an expression stands for; empty when it is none the scan can read.
    std::vector<long long> Resolve(const Tokens& t, Range r) const {
        if (r.size() == 0) return {};
        if (r.size() == 1 && t[r.begin].kind == Token::kNumber && t[r.begin].value)
            return {*t[r.begin].value};
        // Either side of a conditional.
        int depth = 0;
        for (std::size_t i = r.begin; i < r.end; ++i) {
            if (IsOpen(t[i])) ++depth;
            if (IsClose(t[i])) --depth;
            if (depth != 0 || !Is(t[i], "?")) continue;
            // Counts inner '?' so that in "a ? b ? kX : kY : kZ" the outer ':' is the one before
            // kZ.
            int nested = 0;
            for (std::size_t j = i + 1; j < r.end; ++j) {
                if (IsOpen(t[j])) ++depth;
                if (IsClose(t[j])) --depth;
                if (depth != 0) continue;
                if (Is(t[j], "?")) ++nested;
                if (Is(t[j], ":") && nested-- == 0) {
                    std::vector<long long> both = Resolve(t, {i + 1, j});
                    const std::vector<long long> other = Resolve(t, {j + 1, r.end});
                    both.insert(both.end(), other.begin(), other.end());
                    return both;
                }
            }
            // A '?' with no ':' of its own gives nothing.
            return {};
        }
        // A named constant, or an element of a named array.
        std::size_t end = r.end;
        bool element = false;
        // "kWords[i]" strips back to kWords and yields every value of that array, whatever the
        // index.
        if (Is(t[end - 1], "]")) {
            std::size_t open = end - 1;
            while (open > r.begin && !(Is(t[open], "[") && Close(t, open) == end - 1)) --open;
            end = open;
            element = true;
        }
        if (IsQualifiedName(t, {r.begin, end})) {
            const std::string& name = t[end - 1].text;
            std::vector<long long> values;
            if (element) {
                for (const auto* v : Visible(arrays_, name))
                    values.insert(values.end(), v->begin(), v->end());
            } else if (IsConstantName(name)) {
                for (const long long* v : Visible(constants_, name)) values.push_back(*v);
            }
            return values;
        }
        // A computed word: the named constant it starts from.
        for (std::size_t i = r.begin + 1; i < r.end; ++i) {
            if ((Is(t[i], "+") || Is(t[i], "-")) && IsQualifiedName(t, {r.begin, i}) &&
                IsConstantName(t[i - 1].text)) {
                std::vector<long long> values;
                for (const long long* v : Visible(constants_, t[i - 1].text)) values.push_back(*v);
                return values;
            }
        }
        return {};
    }

    static bool IsQualifiedName(const Tokens& t, Range r) {
        // Names alternate with "::", so the count is odd: "a::b::kX" is five tokens and qualifies,
        // while "a::" does not.
        if (r.size() == 0 || r.size() % 2 == 0) return false;
        for (std::size_t i = r.begin; i < r.end; ++i) {
            const bool name = (i - r.begin) % 2 == 0;
            if (name ? t[i].kind != Token::kId : !Is(t[i], "::")) return false;
        }
        return true;
    }

    void ScanTables(const Tokens& t) {
        // Starts at 1 so the token before the name, which gives its type, always exists.
        for (std::size_t i = 1; i + 1 < t.size(); ++i) {
            if (t[i].kind != Token::kId) continue;
            std::size_t j = i + 1;
            bool array = false;
            // Several dimensions may follow the name, as in "name[2][3]".
            while (j < t.size() && Is(t[j], "[")) {
                j = Close(t, j) + 1;
                array = true;
            }
            if (j < t.size() && Is(t[j], "=")) ++j;
            if (j >= t.size() || !Is(t[j], "{")) continue;

            // The element type: `Type name[]`, or `std::array<Type, n> name`.
            std::string type;
            bool pairs = false;
            const Token& before = t[i - 1];
            // Walks back to the '<' that matches, then requires "array" before it.
            if (Is(before, ">")) {
                std::size_t open = i - 1;
                int angle = 0;
                for (; open > 0; --open) {
                    if (Is(t[open], ">")) ++angle;
                    if (Is(t[open], "<") && --angle == 0) break;
                }
                if (open == 0 || !Is(t[open - 1], "array")) continue;
                const std::vector<Range> args = Split(t, {open + 1, i - 1}, true);
                if (args.empty()) continue;
                // Takes the last identifier of the first template argument as the element type.
                // Any "pair" in that argument marks a table of pairs.
                for (std::size_t k = args[0].begin; k < args[0].end; ++k) {
                    if (t[k].kind == Token::kId) type = t[k].text;
                    pairs = pairs || Is(t[k], "pair");
                }
                array = true;
            } else if (before.kind == Token::kId && !IsKeyword(before.text)) {
                type = before.text;
            } else {
                continue;
            }
            // The initialiser range includes its outer braces.
            TableOf(t, i, type, pairs, array, {j, Close(t, j) + 1});
        }
    }

    // The rows of an initialiser: one for a single object, each brace group for an array
    // (std::array's extra pair of braces unwrapped).
    std::vector<Range> Rows(const Tokens& t, Range init, bool array) const {
        if (!array) return {init};
        Range inner{init.begin + 1, init.end - 1};
        if (inner.size() > 0 && Is(t[inner.begin], "{") && Close(t, inner.begin) == inner.end - 1 &&
            inner.size() > 2 && Is(t[inner.begin + 1], "{"))
            inner = {inner.begin + 1, inner.end - 1};
        std::vector<Range> rows;
        for (const Range& r : Split(t, inner))
            if (r.size() >= 2 && Is(t[r.begin], "{") && Close(t, r.begin) == r.end - 1) rows.push_back(r);
        return rows;
    }

    void TableOf(const Tokens& t, std::size_t nameAt, const std::string& type, bool pairs, bool array,
                 Range init) {
        const std::string& name = t[nameAt].text;
        const std::string where = Where(t, nameAt);
        // A table of pairs counts only when the table is named like a word, and then only the
        // second member of each pair is read.
        if (pairs) {
            if (!IsWordName(name)) return;
            for (const Range& row : Rows(t, init, true)) {
                const std::vector<Range> members = Split(t, {row.begin + 1, row.end - 1});
                if (members.size() == 2)
                    for (long long v : Resolve(t, members[1])) Use(v, Where(t, row.begin));
            }
            return;
        }
        // Integer tables keep only literal numbers, not named constants. Arrays are recorded for
        // later "name[i]" lookups whatever their name.
        if (IsIntegerType(type)) {
            std::vector<long long> values;
            for (std::size_t k = init.begin; k < init.end; ++k)
                if (t[k].kind == Token::kNumber && t[k].value) values.push_back(*t[k].value);
            if (array) arrays_[name].push_back({file_, values});
            if (IsWordName(name))
                for (long long v : values) Use(v, where);
            return;
        }
        const std::vector<const std::vector<Field>*> layouts = Visible(structs_, type);
        const auto hasWord = [](const std::vector<Field>* l) {
            return std::any_of(l->begin(), l->end(), [](const Field& f) { return IsWordName(f.name); });
        };
        // With no visible layout, or none with a word field, the table is ignored.
        if (std::none_of(layouts.begin(), layouts.end(), hasWord)) return;
        const auto sameNames = [&](const std::vector<Field>* l) {
            return std::equal(l->begin(), l->end(), layouts.front()->begin(), layouts.front()->end(),
                              [](const Field& a, const Field& b) { return a.name == b.name; });
        };
        // Layouts whose field names differ cannot be matched to positions, so the table is
        // reported rather than guessed.
        if (!std::all_of(layouts.begin(), layouts.end(), sameNames)) {
            scan_.unreadable.push_back(where + " " + type + " has several layouts");
            return;
        }
        const std::vector<Field>& fields = *layouts.front();
        for (const Range& row : Rows(t, init, array)) {
            std::vector<Range> members = Split(t, {row.begin + 1, row.end - 1});
            std::vector<const Field*> named(members.size(), nullptr);
            // Members are matched to fields by position unless designated. Members beyond the last
            // field stay unmatched.
            for (std::size_t m = 0; m < members.size(); ++m) {
                Range& r = members[m];
                // A designated initialiser names its field.
                if (r.size() > 3 && Is(t[r.begin], ".") && Is(t[r.begin + 2], "=")) {
                    for (const Field& f : fields)
                        if (f.name == t[r.begin + 1].text) named[m] = &f;
                    r.begin += 3;
                } else if (m < fields.size()) {
                    named[m] = &fields[m];
                }
            }
            // Finds the first member whose field name starts with the prefix, is not itself a word
            // field, and resolves to exactly one value.
            const auto valueOf = [&](std::string_view prefix) -> std::optional<long long> {
                for (std::size_t m = 0; m < members.size(); ++m) {
                    if (named[m] == nullptr || named[m]->name.rfind(prefix, 0) != 0 ||
                        IsWordName(named[m]->name))
                        continue;
                    const std::vector<long long> v = Resolve(t, members[m]);
                    if (v.size() == 1) return v.front();
                }
                return std::nullopt;
            };
            for (std::size_t m = 0; m < members.size(); ++m) {
                if (named[m] == nullptr || !IsWordName(named[m]->name)) continue;
                const Range r = members[m];
                // A word field declared as an array counts each literal number inside it, at that
                // number's own line.
                if (named[m]->array) {
                    for (std::size_t k = r.begin; k < r.end; ++k)
                        if (t[k].kind == Token::kNumber && t[k].value) Use(*t[k].value, Where(t, k));
                    continue;
                }
                // A string literal or nullptr in a word field holds text, not a number, so it is
                // not reported as unreadable.
                const bool text =
                    r.size() == 1 && (t[r.begin].kind == Token::kString || Is(t[r.begin], "nullptr"));
                std::vector<long long> values = Resolve(t, r);
                if (values.empty()) {
                    if (!text) scan_.unreadable.push_back(Where(t, r.begin) + " " + named[m]->name);
                    continue;
                }
                // A first word whose row also has a first and a last number spans their range.
                const std::optional<long long> first = valueOf("first");
                const std::optional<long long> last = valueOf("last");
                // Example: fields firstWord, first and last with the row {kW, 10, 13}, where kW is
                // 500. The spread is 13 - 10 = 3, so 501, 502 and 503 are added and 500..503 are
                // all used.
                if (named[m]->name.rfind("first", 0) == 0 && values.size() == 1 && first && last &&
                    *last >= *first)
                    for (long long k = 1; k <= *last - *first; ++k) values.push_back(values.front() + k);
                for (long long v : values) Use(v, Where(t, r.begin));
            }
        }
    }

    void ScanCalls(const Tokens& t) {
        for (std::size_t i = 1; i + 1 < t.size(); ++i) {
            if (t[i].kind != Token::kId || !Is(t[i + 1], "(")) continue;
            const std::string& name = t[i].text;
            // A lookup function reads every argument. Any other function reads only the argument
            // positions recorded for parameters named like a word.
            const bool lookup =
                IsWordName(name) || (name.size() > 10 && name.substr(name.size() - 10) == "WordString");
            const auto params = wordParameters_.find(name);
            if (!lookup && params == wordParameters_.end()) continue;
            // A declaration or definition is no use of a word.
            const Token& before = t[i - 1];
            // An identifier, '*', '&' or '>' before the name marks a declaration, as in "int
            // GetWord(int word)". A keyword does not, so "return GetWord(kX)" is read.
            if ((before.kind == Token::kId && !IsKeyword(before.text)) || Is(before, "*") ||
                Is(before, "&") || Is(before, ">"))
                continue;
            const std::size_t close = Close(t, i + 1);
            const std::vector<Range> args = Split(t, {i + 2, close});
            for (std::size_t a = 0; a < args.size(); ++a) {
                // Positions follow a plain comma split, so they line up with the parameter indices
                // recorded by CollectParameters.
                if (!lookup && params->second.count(a) == 0) continue;
                for (long long v : Resolve(t, args[a])) Use(v, Where(t, i));
            }
        }
    }

    // A local integer variable named like a word ("const int word = a ? kX : kY;"): what it is
    // initialised with. Named constants (kName) are left out: a constant named like a word
    // that no lookup reads may be a 16-bit word of a buffer.
    void ScanLocals(const Tokens& t) {
        for (std::size_t i = 1; i + 2 < t.size(); ++i) {
            if (t[i].kind != Token::kId || !Is(t[i + 1], "=") || !IsWordName(t[i].text) ||
                IsConstantName(t[i].text))
                continue;
            // Only locals declared with an integer type or auto count; a plain assignment to an
            // existing variable is not read.
            if (!IsIntegerType(t[i - 1].text) && !Is(t[i - 1], "auto")) continue;
            std::size_t stop = i + 2;
            // Stops at the first ';' or ',' outside brackets, so "int word = f(a, b), other = 1;"
            // reads only "f(a, b)".
            while (stop < t.size() && !Is(t[stop], ";") && !Is(t[stop], ","))
                stop = IsOpen(t[stop]) ? Close(t, stop) + 1 : stop + 1;
            for (long long v : Resolve(t, {i + 2, stop})) Use(v, Where(t, i));
        }
    }

    // What functions named like a word ("ToolTipWord", "GetDayTypeWordId") return.
    void ScanReturns(const Tokens& t) {
        for (std::size_t i = 0; i + 1 < t.size(); ++i) {
            if (t[i].kind != Token::kId || !Is(t[i + 1], "(")) continue;
            const std::string& name = t[i].text;
            // "ToolTipWord" and "GetDayTypeWordId" match. A declaration without a body is skipped
            // at the '{' test below.
            if (!IsWordName(name) && !(name.size() > 6 && name.substr(name.size() - 6) == "WordId")) continue;
            std::size_t body = Close(t, i + 1) + 1;
            while (body < t.size() &&
                   (Is(t[body], "const") || Is(t[body], "noexcept") || Is(t[body], "override")))
                ++body;
            if (body >= t.size() || !Is(t[body], "{")) continue;
            const std::size_t end = Close(t, body);
            for (std::size_t k = body; k < end; ++k) {
                if (!Is(t[k], "return")) continue;
                std::size_t stop = k + 1;
                while (stop < end && !Is(t[stop], ";"))
                    stop = IsOpen(t[stop]) ? Close(t, stop) + 1 : stop + 1;
                // Each return in the body is resolved, so "return a ? kX : kY;" uses both.
                for (long long v : Resolve(t, {k + 1, stop})) Use(v, Where(t, k));
            }
            // Skips past the body; the function's own returns have been read.
            i = end;
        }
    }

    const std::vector<SourceFile>& files_;
    // One token list per file, at the same index as files_.
    std::vector<Tokens> tokens_;
    std::size_t file_ = 0;
    Defs<long long> constants_;
    Defs<std::vector<long long>> arrays_;
    Defs<std::vector<Field>> structs_;
    // Function name → indices of its parameters named like a word, merged over every declaration
    // with that name.
    std::map<std::string, std::set<std::size_t>> wordParameters_;
    WordScan scan_;
};

}  // namespace

// The order of `files` fixes the file indices that Visible and the definition maps use.
WordScan ScanWordNumbers(const std::vector<SourceFile>& files) {
    return Scanner(files).Run();
}

std::vector<SourceFile> ReadSourceTree(const std::filesystem::path& root) {
    std::vector<SourceFile> files;
    // Only .h and .cpp files are read. Paths are relative to root with forward slashes.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        files.push_back({std::filesystem::relative(entry.path(), root).generic_string(), text.str()});
    }
    // Sorting by path keeps file indices and results the same whatever order the directory walk
    // gives.
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return files;
}

}  // namespace vt_test
