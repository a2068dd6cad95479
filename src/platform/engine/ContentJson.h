#pragma once
// Reading content JSON safely. A limit on how deeply it may nest: The parser itself copes with any depth, but
// the readers that walk a document (fields, templates, the content check) recurse, and a
// value nested a hundred thousand arrays deep would overflow the stack.
#include <string>
#include <string_view>

namespace brim {

// Far above anything authored (a scene nests a few dozen levels) and far below a stack's end.
inline constexpr int kMaxJsonNesting = 256;

// True when no array or object in `text` lies more than `limit` levels deep (text inside
// strings does not count). On false, `why` says so in a sentence for an error message.
bool JsonNestingWithin(std::string_view text, std::string& why, int limit = kMaxJsonNesting);

// The whole text of a content file, refusing what is not a regular file (a folder, or an
// empty name that points at the content folder itself: reading one throws from the stream)
// and text nested beyond the limit above. On false, `why` says what is wrong.
bool ReadContentText(const std::string& path, std::string& out, std::string& why);

}  // namespace brim
