#ifndef RECORDS_SAFETEXT_H
#define RECORDS_SAFETEXT_H

#include <QString>

// Names and codes as they may leave the program: in a file name, or in a
// text a reader parses line by line or as XML. The stored names stay as
// they are (their checksum covers them); only what is written is changed.
class SafeText
{
public:
    // Longest file name, in bytes of UTF-8, that the file systems in use
    // take (ext4; FAT and NTFS count 255 UTF-16 units, never fewer).
    static const int MAX_FILE_NAME_BYTES = 255;

    // The file name `name` + `tail` (the tail being ours: "_7.pdf",
    // "_BaoCaoTongHop.xlsx", ".xml"). What no file system here can hold in
    // a name, or what would lead into another folder, becomes "_": the
    // characters / \ < > : " | ? *, those shownText replaces, dots and
    // spaces leading the name or ending it (a hidden file, "..", a name
    // Windows cuts short). A base name Windows keeps for a device (the part
    // before the first dot, any case: CON, PRN, AUX, NUL, COM1 to COM9,
    // LPT1 to LPT9) is followed by "_" ("CON.xml" becomes "CON_.xml"). A
    // name too long is cut on a character boundary (a letter keeps its
    // marks) and followed by "_" and `code`, so two long names sharing
    // their start still give two files; the tail is always kept whole.
    static QString fileName(const QString &name, const QString &code, const QString &tail);
    // As fileName, the name always followed by "_" and the code as
    // escapedFileName writes it: a course's own name where its name meets
    // another course's.
    static QString fileNameWithCode(const QString &name, const QString &code, const QString &tail);
    // `name` + `tail` made a file name one to one: each character fileName
    // would replace, and "%" itself, is written as "%" and two hexadecimal
    // digits of its code (below U+0100) or "%u" and four of each of its
    // UTF-16 units, and a device name's first letter so too ("%43ON.xml"),
    // so that two names that differ give two files. Cut as fileName cuts.
    static QString escapedFileName(const QString &name, const QString &tail);

    // The text with every character U+0000 to U+001F (a tab and a line
    // break included) shown as a space: one line. What the operator may
    // not type, and what an import stores as a space.
    static QString withoutControls(const QString &text);
    // Whether the text holds any character U+0000 to U+001F.
    static bool hasControls(const QString &text);

    // The text as an XML 1.0 document may hold it, on one line: every
    // character XML forbids (U+0000 to U+001F, U+FFFE, U+FFFF, half a
    // surrogate pair) as a space.
    static QString xmlText(const QString &text);
    // The text as the result sheet, its QR code and the Excel reports show
    // it: what xmlText replaces, and also what a reader would take for a
    // line break or draw as nothing (U+007F to U+009F, U+2028, U+2029, the
    // noncharacters U+FDD0 to U+FDEF and U+xFFFE, U+xFFFF), as a space.
    static QString shownText(const QString &text);

    // The whole text in double quotes, for a log line: a quote and a
    // backslash escaped with a backslash, a control, format or
    // line-separating character (half a surrogate pair too) as \n, \r, \t
    // or \uXXXX, so that it never starts a line of its own.
    static QString quoted(const QString &text);
    // A text a terminal sent, as a log line may hold it: quoted, and cut
    // after LOG_TEXT_CHARS characters (then followed by "... (N
    // characters)"), so that what a peer sends never floods the log.
    static constexpr int LOG_TEXT_CHARS = 200;
    static QString logText(const QString &text);

private:
    // The characters fileName replaces, whatever their place.
    static QString cleaned(const QString &name);
    // The longest start of `text` ending on a character boundary whose UTF-8
    // takes at most `bytes` bytes.
    static QString cut(const QString &text, int bytes);
};

#endif // RECORDS_SAFETEXT_H
