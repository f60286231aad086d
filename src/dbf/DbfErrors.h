#pragma once

#include "base/Error.h"

#include <string>

namespace orbis
{

/// Texts of the table reader's refusals. They are the reader's own and are matched verbatim by
/// callers and tests, so facts about the fault go into EDbfError::Detail, never into these.
inline constexpr const char* SInvalidDbfFile = "Invalid DBF file.";
/// A production index file (.mdx) beside the table that cannot be read.
inline constexpr const char* SInvalidMdxFile = "Invalid MDX file.";
/// Filled with the descriptor count.
inline constexpr const char* SInvalidFieldCount = "Invalid field count: %d (must be between 1 and 4095).";
/// Filled with the full path of the table.
inline constexpr const char* SFileNotFound = "Open: file not found: \"%s\".";

/// A table the reader refuses. what() is the exact refusal text; Detail() says what was found
/// where, for logs and for the `orbis dbf` command.
class EDbfError : public EError
{
public:
    explicit EDbfError(const std::string& aMessage, std::string aDetail = {})
        : EError(aMessage), FDetail(std::move(aDetail))
    {
    }
    const std::string& Detail() const { return FDetail; }

private:
    std::string FDetail;
};

/// The table file does not exist.
class EPagedFile : public EError
{
public:
    using EError::EError;
};

/// A silent abort: the table is empty and unusable (header or record size 0). It carries no text
/// meant for the user; callers that show errors stay quiet about it.
class EDbfAbort : public EError
{
public:
    EDbfAbort() : EError("Operation aborted") {}
};

/// "Invalid field count: 5000 (must be between 1 and 4095)."
std::string FormatInvalidFieldCount(int aCount);
/// "Open: file not found: \"/data/roads.dbf\"."
std::string FormatFileNotFound(const std::string& aFileName);

} // namespace orbis
