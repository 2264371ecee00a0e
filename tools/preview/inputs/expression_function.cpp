// Surface functions through muparser: a built-in name, or an expression in x and y in
// which the built-in functions can be called, e.g. "peaks(x, y) + 0.1 * x".
#include "tools/preview/inputs/expression_function.h"

#include <cctype>
#include <cmath>
#include <memory>

#include <muParser.h>

namespace {

// The parser keeps the addresses of x and y, so the three live together and never move.
struct Expression {
    mu::Parser parser;
    double x = 0.0;
    double y = 0.0;
};

bool startsName(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// What muparser cannot take as a token: a name that is neither x, y, pi nor a function, or
// a character that no token begins with. Its token is the rest of the text from there.
// The bytes of one UTF-8 character at the start of `text`: its lead byte and what follows it.
std::string::size_type characterLength(const std::string &text) {
    std::string::size_type length = 1;
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

// How many characters the first `bytes` bytes of UTF-8 `text` hold.
int charactersIn(const std::string &text, int bytes) {
    int count = 0;
    for (int i = 0; i < bytes && i < static_cast<int>(text.size()); ++i)
        if ((static_cast<unsigned char>(text[static_cast<std::size_t>(i)]) & 0xC0) != 0x80) ++count;
    return count;
}

std::string unassignable(const std::string &token) {
    if (token.empty()) return "unexpected end";
    if (!startsName(token[0]))
        return "unexpected character \"" + token.substr(0, characterLength(token)) + "\"";
    std::string::size_type end = 1;
    while (end < token.size() &&
           (startsName(token[end]) || std::isdigit(static_cast<unsigned char>(token[end])) != 0))
        ++end;
    return "unknown function or variable \"" + token.substr(0, end) + "\"";
}

// muparser's message, reworded: lower case, without its own (0-based byte) position, which is
// given counted in characters from 1.
std::string mistake(const mu::Parser::exception_type &error, const std::string &text) {
    std::string message = error.GetMsg();
    const std::string::size_type at = message.find(" at position");
    if (at != std::string::npos) message.erase(at);
    const std::string::size_type found = message.find(" found");
    if (found != std::string::npos) message.erase(found);
    while (!message.empty() && (message.back() == '.' || message.back() == ' '))
        message.pop_back();
    if (!message.empty())
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    if (error.GetCode() == mu::ecUNASSIGNABLE_TOKEN) message = unassignable(error.GetToken());
    const int position = error.GetPos();
    if (position >= static_cast<int>(text.size()))
        message += " at the end";
    else if (position >= 0)
        message += " at character " + std::to_string(charactersIn(text, position) + 1);
    return message;
}

}  // namespace

bool compileSurfaceFunction(const std::string &text, SurfaceFunction &function,
                            std::string &error) {
    const std::string shown = "--function \"" + text + "\": ";
    if (const BuiltInFunction *builtIn = findBuiltInFunction(text)) {
        function = builtIn->evaluate;
        return true;
    }
    bool blank = true;
    for (char c : text)
        blank = blank && std::isspace(static_cast<unsigned char>(c)) != 0;
    if (blank) {
        error = shown + "the function is empty";
        return false;
    }

    auto expression = std::make_shared<Expression>();
    try {
        expression->parser.DefineVar("x", &expression->x);
        expression->parser.DefineVar("y", &expression->y);
        expression->parser.DefineConst("pi", 3.14159265358979323846);
        for (int i = 0; i < kBuiltInFunctionCount; ++i)
            expression->parser.DefineFun(kBuiltInFunctions[i].name, kBuiltInFunctions[i].evaluate);
        expression->parser.SetExpr(text);
        expression->parser.Eval();  // parses the whole text now, not at the first sample
        if (expression->parser.GetNumResults() != 1) {
            error = shown + "gives " + std::to_string(expression->parser.GetNumResults()) +
                    " values separated by commas; one is needed";
            return false;
        }
    } catch (const mu::Parser::exception_type &failure) {
        error = shown + mistake(failure, text);
        return false;
    }
    function = [expression](double x, double y) {
        expression->x = x;
        expression->y = y;
        try {
            return expression->parser.Eval();
        } catch (const mu::Parser::exception_type &) {
            return std::nan("");
        }
    };
    return true;
}

std::string surfaceFunctionHelp() {
    return "FUNCTIONS\n"
           "  --function takes an expression in x and y, e.g. \"sin(3*x)*cos(2*y)\", with\n"
           "  + - * / ^, parentheses, the constant pi and functions such as sin cos tan exp\n"
           "  log sqrt abs min max; or the name of a built-in function, which can also be\n"
           "  called in an expression, e.g. \"peaks(x,y) + 0.1*x\":\n" +
           builtInFunctionTable();
}
