/*
 * Turns SQL written in SQLite's dialect into PostgreSQL's in two passes. Tokenize cuts the text
 * into tokens whose slices join back into the input exactly. PgSqlOf splits the token stream at
 * each semicolon and hands every statement to Translate. Translate looks ahead and behind over the
 * tokens that are not white space, rewriting or emptying their text in place, then joins all
 * tokens so the original spacing survives. Quoted names and string literals are single tokens that
 * no rule rewrites, and a semicolon inside them never splits a statement.
 */
#include "host/storage/postgres/PgDialect.h"

#include <cctype>
#include <vector>

namespace orbis
{

namespace
{

// Any other character, such as punctuation, becomes a one-character token of kind tkOther, so "("
// "," ")" and "=" can each be compared on their own.
enum class TTokenKind
{
    tkSpace,
    tkWord,
    tkQuoted, ///< an identifier in double quotes
    tkString, ///< a literal in single quotes
    tkParameter,
    tkOther,
};

struct TToken
{
    TTokenKind Kind;
    std::string Text;
};

/// The relations of the current schema, as SQLite's catalogue shows its own. Sequences count as
/// tables: a table cannot take a sequence's name either.
constexpr const char* MasterView =
    "(SELECT CASE c.relkind WHEN 'i' THEN 'index' WHEN 'v' THEN 'view' WHEN 'm' THEN 'view' ELSE 'table' END "
    "AS type, c.relname::text AS name FROM pg_catalog.pg_class c WHERE c.relnamespace = "
    "pg_catalog.current_schema()::regnamespace AND c.relkind NOT IN ('c', 't')) AS sqlite_master";

// Bytes from 0x80 up count as word characters, so UTF-8 letters in an unquoted name stay inside
// one word token.
bool IsWordStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsWordChar(char c)
{
    return IsWordStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$';
}

// An unterminated quote runs to the end of the input. "?" with its digits is one parameter token,
// so "?12" stays whole.
std::vector<TToken> Tokenize(std::string_view aSql)
{
    std::vector<TToken> tokens;
    std::size_t i = 0;
    while (i < aSql.size())
    {
        const char c = aSql[i];
        std::size_t end = i + 1;
        TTokenKind kind = TTokenKind::tkOther;
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            kind = TTokenKind::tkSpace;
            while (end < aSql.size() && std::isspace(static_cast<unsigned char>(aSql[end])))
                ++end;
        }
        else if (c == '"' || c == '\'')
        {
            kind = c == '"' ? TTokenKind::tkQuoted : TTokenKind::tkString;
            // A doubled quote stays inside the token.
            while (end < aSql.size())
            {
                if (aSql[end] == c)
                {
                    if (end + 1 < aSql.size() && aSql[end + 1] == c)
                        end += 2;
                    else
                    {
                        ++end;
                        break;
                    }
                }
                else
                    ++end;
            }
        }
        else if (c == '?')
        {
            kind = TTokenKind::tkParameter;
            while (end < aSql.size() && std::isdigit(static_cast<unsigned char>(aSql[end])))
                ++end;
        }
        else if (IsWordStart(c))
        {
            kind = TTokenKind::tkWord;
            while (end < aSql.size() && IsWordChar(aSql[end]))
                ++end;
        }
        tokens.push_back({kind, std::string(aSql.substr(i, end - i))});
        i = end;
    }
    return tokens;
}

// aWord must be upper case, because only the token's letters are raised. Only whole word tokens
// match: "Insert" matches "INSERT" and "INSERTS" does not. A null token gives false.
bool Is(const TToken* aToken, const char* aWord)
{
    if (!aToken || aToken->Kind != TTokenKind::tkWord)
        return false;
    const std::string& text = aToken->Text;
    std::size_t i = 0;
    for (; aWord[i] && i < text.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != aWord[i])
            return false;
    return !aWord[i] && i == text.size();
}

bool IsOperand(const TToken* aToken)
{
    return aToken && (aToken->Kind == TTokenKind::tkWord || aToken->Kind == TTokenKind::tkQuoted ||
                      aToken->Kind == TTokenKind::tkParameter || aToken->Kind == TTokenKind::tkString);
}

/// Translates one statement (without its semicolon).
std::string Translate(std::vector<TToken> aTokens)
{
    // at() gives null past the end, so lookaheads such as at(i + 3) near the end of a statement
    // simply fail to match.
    std::vector<TToken*> s; // the tokens that are not white space
    for (TToken& token : aTokens)
        if (token.Kind != TTokenKind::tkSpace)
            s.push_back(&token);
    auto at = [&](std::size_t anIndex) -> TToken* { return anIndex < s.size() ? s[anIndex] : nullptr; };
    // The type rewrites apply only in statements that open with CREATE TABLE or ALTER TABLE, so
    // INTEGER in a query or a CREATE INDEX is left alone.
    const bool definition =
        (Is(at(0), "CREATE") && Is(at(1), "TABLE")) || (Is(at(0), "ALTER") && Is(at(1), "TABLE"));
    std::string suffix;

    for (std::size_t i = 0; i < s.size(); ++i)
    {
        TToken& token = *s[i];
        if (token.Kind == TTokenKind::tkParameter)
        {
            token.Text[0] = '$';
            continue;
        }
        if (token.Kind != TTokenKind::tkWord)
            continue;
        // The OR word and the word after it are emptied. FAIL, or any other word, gets no clause,
        // so it leaves a plain INSERT.
        if (Is(&token, "INSERT") && Is(at(i + 1), "OR") && Is(at(i + 3), "INTO"))
        {
            const bool replace = Is(at(i + 2), "REPLACE");
            const bool ignore = Is(at(i + 2), "IGNORE");
            at(i + 1)->Text.clear();
            at(i + 2)->Text.clear();
            if (ignore)
                suffix = " ON CONFLICT DO NOTHING";
            else if (replace)
            {
                // The key is the first name in the list after the table. For "INSERT OR REPLACE
                // INTO t (id, a, b)" the suffix is " ON CONFLICT (id) DO UPDATE SET a =
                // EXCLUDED.a, b = EXCLUDED.b". With no list, or only one column, there is nothing
                // to update, so DO NOTHING is used.
                std::vector<std::string> columns;
                if (at(i + 5) && at(i + 5)->Text == "(")
                    for (std::size_t k = i + 6; at(k) && at(k)->Text != ")"; ++k)
                        if (at(k)->Text != ",")
                            columns.push_back(at(k)->Text);
                if (columns.size() < 2)
                    suffix = " ON CONFLICT DO NOTHING";
                else
                {
                    suffix = " ON CONFLICT (" + columns[0] + ") DO UPDATE SET ";
                    for (std::size_t k = 1; k < columns.size(); ++k)
                        suffix += (k > 1 ? ", " : "") + columns[k] + " = EXCLUDED." + columns[k];
                }
            }
            continue;
        }
        if (Is(&token, "LAST_INSERT_ROWID"))
            token.Text = "lastval";
        else if (Is(&token, "SQLITE_MASTER"))
            token.Text = MasterView;
        else if (Is(&token, "COLLATE") && Is(at(i + 1), "NOCASE"))
        {
            token.Text.clear();
            at(i + 1)->Text.clear();
            // Parameters before the current token have already been rewritten, so "name = ?1
            // COLLATE NOCASE" becomes "lower(name) = lower($1)". Any other context, such as a
            // column definition, just loses the collation.
            if (i >= 3 && at(i - 2)->Text == "=" && IsOperand(at(i - 1)) && IsOperand(at(i - 3)))
            {
                at(i - 3)->Text = "lower(" + at(i - 3)->Text + ")";
                at(i - 1)->Text = "lower(" + at(i - 1)->Text + ")";
            }
        }
        else if (definition && Is(&token, "WITHOUT") && Is(at(i + 1), "ROWID"))
        {
            token.Text.clear();
            at(i + 1)->Text.clear();
        }
        else if (definition && Is(&token, "INTEGER"))
            token.Text = Is(at(i + 1), "PRIMARY") ? "bigint GENERATED BY DEFAULT AS IDENTITY" : "bigint";
        else if (definition && Is(&token, "REAL"))
            token.Text = "double precision";
        else if (definition && Is(&token, "BLOB"))
            token.Text = "bytea";
        else if (definition && (Is(&token, "DATE") || Is(&token, "TIME") || Is(&token, "DATETIME")))
            token.Text = "text";
        else if (definition && Is(&token, "VARCHAR"))
        {
            // The length list is emptied through its closing parenthesis, so "VARCHAR(40)" becomes
            // "text".
            token.Text = "text";
            if (at(i + 1) && at(i + 1)->Text == "(")
                for (std::size_t k = i + 1; at(k); ++k)
                {
                    const bool last = at(k)->Text == ")";
                    at(k)->Text.clear();
                    if (last)
                        break;
                }
        }
    }

    std::string result;
    for (const TToken& token : aTokens)
        result += token.Text;
    // Trailing white space goes before the clause appended at the end.
    const std::size_t end = result.find_last_not_of(" \t\r\n");
    // A statement of only white space ends up empty.
    result.erase(end == std::string::npos ? 0 : end + 1);
    return result + suffix;
}

} // namespace

// Each semicolon is kept after its translated statement. The text after the last semicolon is
// translated only if it holds more than white space. An empty input gives an empty string.
std::string PgSqlOf(std::string_view aSqliteSql)
{
    std::string result;
    std::vector<TToken> statement;
    for (TToken& token : Tokenize(aSqliteSql))
    {
        if (token.Kind == TTokenKind::tkOther && token.Text == ";")
        {
            result += Translate(std::move(statement)) + ";";
            statement.clear();
        }
        else
            statement.push_back(std::move(token));
    }
    bool onlySpace = true;
    for (const TToken& token : statement)
        onlySpace = onlySpace && token.Kind == TTokenKind::tkSpace;
    if (!onlySpace)
        result += Translate(std::move(statement));
    return result;
}

} // namespace orbis
