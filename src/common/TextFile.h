#pragma once
// Whole-file text and byte I/O, the way every document and export of the program
// reads and writes files.
//
// Reading honours a byte order mark: UTF-8 (EF BB BF), UTF-16 LE (FF FE) or UTF-16 BE
// (FE FF) select that encoding and are skipped; without one the bytes are UTF-8. The
// result is always valid UTF-8 (malformed sequences and lone surrogates become U+FFFD),
// so parsers downstream never see broken text.
//
// Writing always replaces the target atomically: the bytes go to a temporary file in
// the same folder, are flushed to disk and renamed over the target. On any failure the
// temporary file is removed, EFileError is raised and the previous file is untouched.
#include <cstddef>
#include <string>
#include <string_view>

#include "common/Exceptions.h"

// The operating system refused a file operation; the message names the file and the reason.
class EFileError : public Exception {
public:
    using Exception::Exception;
};

// Files larger than this are refused by the readers below unless the caller passes
// its own limit; no document or settings file of the program comes near it.
inline constexpr std::size_t kMaxReadFileBytes = 64u * 1024u * 1024u;

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Raw bytes of a file. Raises EFileError when it cannot be read or exceeds maxBytes.
std::string ReadFileBytes(const std::string& path, std::size_t maxBytes = kMaxReadFileBytes);

// The bytes as valid UTF-8: malformed sequences and lone surrogates become U+FFFD.
std::string SanitizeUtf8(std::string_view s);

// Bytes of a text file, byte order mark honoured, as UTF-8 without a mark.
std::string DecodeTextBytes(std::string_view bytes);
std::string ReadTextFile(const std::string& path, std::size_t maxBytes = kMaxReadFileBytes);

// Atomic replace of path with exactly these bytes (see above). An existing target keeps
// its owner and permission bits, unless ownerOnly asks for a file only its owner may read
// and write (0600, from the moment the temporary file exists). A target without any write
// permission is refused with "Permission denied", as an editor would; a symbolic link is
// followed and its target replaced.
void WriteFileAtomic(const std::string& path, std::string_view bytes, bool ownerOnly = false);
// UTF-8 text, optionally preceded by the byte order mark; atomic like WriteFileAtomic.
void WriteTextFile(const std::string& path, std::string_view utf8, bool withBom);
// As WriteFileAtomic and WriteTextFile, except that a target already holding exactly these
// bytes (and, with ownerOnly, already private) is left alone: settings saved at every close
// then cost no disk flush when nothing changed. True when the file was written.
bool WriteFileAtomicIfChanged(const std::string& path, std::string_view bytes, bool ownerOnly = false);
bool WriteTextFileIfChanged(const std::string& path, std::string_view utf8, bool withBom);

// Called once at program start: a write beyond the file-size limit then fails with an
// error (and the temporary file is removed) instead of the signal killing the process.
void IgnoreFileSizeSignal();

bool FileExists(const std::string& path);       // a regular file (or a link to one)
bool DirectoryExists(const std::string& path);  // a folder (or a link to one)
// Creates the folder with all missing parents; an existing folder is fine.
// Raises EFileError when a part cannot be created.
void ForceDirectories(const std::string& dir);
// The folder part of a path without the trailing separator ("" for a bare name).
std::string ExtractFileDir(const std::string& path);
