// Penwell text documents: a header of properties and goals over the body lines, plain in the
// Penwell text page or rich in the rich page, optionally encrypted with a password that is
// asked for at every open and save and kept nowhere.

#include "BigText.h"
#include "DocumentController.h"
#include "DocumentRows.h"
#include "RtfCodec.h"
#include "WrenText.h"
#include "uBigIni.h"
#include "uDLGPassword.h"
#include "uDLGWrenTXTProperties.h"
#include "uDesktop.h"
#include "uModal.h"
#include "uSafeFile.h"
#include "uSystem.h"
#include "uWarning.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace penwell {

namespace {

const QString kPenwell = QStringLiteral("Penwell");

TEditorPages::Page wrenPage(const TDocumentController& doc)
{
    return doc.FRichWrenText ? TEditorPages::pgRTFEditor : TEditorPages::pgWrenText;
}

// The file's INI text: as it is, or decrypted with a password asked for now. Empty (and the
// user told why) when it cannot be had; nothing is changed then.
std::optional<QByteArray> plainBytes(TDocumentController& doc, const QString& path, const QByteArray& bytes,
                                     QString& password)
{
    if (!IsEncryptedWrenFile(bytes))
        return bytes;
    TPlatform& platform = doc.Platform();
    password = AskPassword(platform.Modal, doc.DialogParent());
    if (password.isEmpty()) {
        ShowWarning(platform.Modal, kPenwell, QStringLiteral("File is encrypted, and requires a password to open!"),
                    doc.DialogParent());
        return std::nullopt;
    }
    std::optional<QByteArray> plain = DecryptWrenFile(bytes, password);
    if (!plain)
        doc.Report(QStringLiteral("Unable to open - ") + path +
                   QStringLiteral("\n\rThe password is wrong, or the file is damaged."));
    return plain;
}

// The length of UTF-8 text in the editors' character positions (UTF-16 code units).
qint64 utf16Length(const QByteArray& utf8)
{
    qint64 units = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        units += (b & 0xC0) != 0x80;   // one per character
        units += b >= 0xF0;            // and a second for those beyond the BMP
    }
    return units;
}

// Whether the header stores a key, for telling a stored value from a default.
bool hasKey(const QByteArray& bytes, const char* newlineKey)
{
    const qsizetype content = bytes.indexOf("[Content]");
    const qsizetype at = bytes.indexOf(newlineKey);
    return at >= 0 && (content < 0 || at < content);
}

bool caretFits(TDocumentController& doc, const QString& path, qint64 pos, qint64 length)
{
    if (pos >= 0 && pos <= length)
        return true;
    doc.Report(QStringLiteral("Unable to open - ") + path + QStringLiteral("\n\rIts caret position lies outside its text."));
    return false;
}

bool loadWrenText(TDocumentController& doc, const QString& path)
{
    QByteArray bytes;
    if (!doc.ReadFile(path, bytes))
        return false;
    if (bytes.isEmpty()) {
        doc.Report(QStringLiteral("File is corrupt, or empty!\n\r") + path);
        return false;
    }
    QString password;
    const std::optional<QByteArray> plain = plainBytes(doc, path, bytes, password);
    bytes.clear();
    if (!plain)
        return false;
    TWrenTextData data;
    QByteArray body;
    bool posStored = false;
    if (std::optional<TWrenFast> fast = ReadWrenFast(*plain, GetCurrentUserName())) {
        data = std::move(fast->Header);
        body = std::move(fast->Body);
        posStored = hasKey(*plain, "\nPos=");
    } else {
        TBigIniFile ini{QString()};
        ini.LoadFromBytes(*plain);
        data = ReadWrenHeader(ini, GetCurrentUserName());
        qint32 stored = 0;
        body = ReadWrenBody(ini, &stored);
        // A count of lines beyond the lines stored marks a damaged body.
        if (WrenBodyCount(ini) > stored) {
            doc.Report(QStringLiteral("Unable to open - ") + path +
                       QStringLiteral("\n\rIts text is damaged: lines are missing."));
            return false;
        }
        posStored = !ini.ReadString("Header", "Pos", QByteArray()).isEmpty();
    }
    // A stored caret outside the text marks a damaged header; a missing one takes the default.
    TEditorPages& pages = doc.Pages();
    if (data.RichPenwell) {
        const QByteArray& rtf = body;
        // Read aside first, so a damaged body leaves the shown document as it was.
        QTextDocument check;
        if (!ReadRtf(rtf, check).Ok) {
            doc.Report(QStringLiteral("Unable to open - ") + path + QStringLiteral("\n\rIts rich text is damaged."));
            return false;
        }
        if (posStored && !caretFits(doc, path, data.Pos, check.characterCount() - 1))
            return false;
        ReadRtf(rtf, *pages.rtfEdit->document());
        QTextCursor caret(pages.rtfEdit->document());
        caret.setPosition(std::clamp(data.Pos, 0, pages.rtfEdit->document()->characterCount() - 1));
        pages.rtfEdit->setTextCursor(caret);
    } else {
        const QByteArray& text = body;
        const qint64 length = utf16Length(text);
        if (posStored && !caretFits(doc, path, data.Pos, length))
            return false;
        if (!LoadText(pages.memWrenText, text, true)) {
            doc.Report(QStringLiteral("Unable to open - ") + path);
            return false;
        }
        pages.Editor(TEditorPages::pgWrenText).SetSelStart(int(std::clamp<qint64>(data.Pos, 0, length)));
    }
    doc.FRichWrenText = data.RichPenwell;
    doc.FWren = std::move(data);
    doc.WordGoalRead(doc.FWren.WordCountGoal, doc.FWren.WordCountCurrent);
    pages.Show(wrenPage(doc));
    if (!password.isEmpty())
        emit doc.PasswordUsed(password);
    return true;
}

// The start of a file, enough to tell whether it is encrypted; empty when there is none.
QByteArray firstBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

bool saveWrenText(TDocumentController& doc, const QString& path)
{
    QString password;
    if (doc.FWren.Encrypt) {
        password = AskNewPassword(doc.Platform().Modal, doc.DialogParent());
        if (password.isEmpty())
            return false;   // nothing written; the document stays modified and to be encrypted
    }
    TEditorPages& pages = doc.Pages();
    TWrenTextData data = doc.FWren;
    doc.WordGoalToWrite(data.WordCountGoal, data.WordCountCurrent);
    data.RichPenwell = doc.FRichWrenText;
    const TEditorPages::Page page = wrenPage(doc);
    data.Pos = pages.Editor(page).SelStart();
    QByteArray body;
    if (doc.FRichWrenText) {
        // The RTF text's own lines, without their breaks.
        body = WriteRtf(*pages.rtfEdit->document()).replace("\r\n", "\n");
        if (body.endsWith('\n'))
            body.chop(1);
    } else {
        body = pages.Editor(TEditorPages::pgWrenText).Utf8Text();
    }
    try {
        // A plain save keeps what else the file holds, unless that file is encrypted.
        const bool keep = password.isEmpty() && !IsEncryptedWrenFile(firstBytes(path));
        std::optional<TWrenFastParts> parts;
        if (!keep || !QFileInfo::exists(path)) {
            parts = NewWrenFastParts(data);
        } else {
            // The file as it lies, mapped rather than copied; only what surrounds its body is used.
            QFile existing(path);
            if (existing.open(QIODevice::ReadOnly)) {
                const qint64 size = existing.size();
                uchar* mapped = size > 0 ? existing.map(0, size) : nullptr;
                parts = mapped ? WrenFastParts(QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size), data)
                               : WrenFastParts(existing.readAll(), data);
            }
        }
        if (parts) {
            // The body goes out in pieces, encrypted as it goes when asked to.
            QString error;
            const bool written = WriteFileSafely(path, [&](QIODevice& out) {
                return password.isEmpty() ? WriteWrenFile(out, *parts, body)
                                          : WriteEncryptedWrenFile(out, *parts, body, password);
            }, &error);
            if (!written)
                doc.Report(error);
            else if (!password.isEmpty())
                emit doc.PasswordUsed(password);
            return written;
        }
        // A file in a shape of its own goes through the engine, which keeps all it holds.
        TBigIniFile ini(path);
        WriteWrenHeader(ini, data);
        const QByteArray bytes = WrenFileBytes(ini, body);
        ini.Changed = false;   // the bytes go out below, safely; the engine must not write too
        body.clear();
        return doc.WriteFile(path, bytes);
    } catch (const EIniIOError& e) {
        doc.Report(e.Message);
        return false;
    }
}

void editWrenTextProperties(TDocumentController& doc)
{
    const TWrenTextData& w = doc.FWren;
    const std::optional<TWrenProperties> chosen = EditWrenProperties(
        doc.Platform().Modal, doc.Platform().Url,
        {w.Title, w.Author, w.Subject, w.Email, w.Website, w.Category, w.Encrypt}, doc.DialogParent());
    if (!chosen)
        return;
    doc.FWren.Title = chosen->Title;
    doc.FWren.Author = chosen->Author;
    doc.FWren.Subject = chosen->Subject;
    doc.FWren.Email = chosen->Email;
    doc.FWren.Website = chosen->Website;
    doc.FWren.Category = chosen->Category;
    doc.FWren.Encrypt = chosen->Encrypt;
    doc.FModified = true;
}

void exportWrenText(TDocumentController& doc)
{
    ExportPlainText(doc, TEditorPages::pgWrenText, "Save WrenTXT as Plain Text...");
}

} // namespace

void NewWrenHeader(TDocumentController& doc)
{
    doc.FWren = TWrenTextData();
    doc.FWren.Author = GetCurrentUserName();
}

const TKindRow kWrenTextRow{TDocumentKind::dkWrenText, TEditorPages::pgWrenText, loadWrenText, saveWrenText, true,
                            wrenPage};

const TPageRow kRichWrenTextPage{TEditorPages::pgRTFEditor, true, "Save Penwell Rich Text File...",
                                 "Penwell Text File|*.WrenTXT", "Penwell Text File|*.WrenTXT|Rich Text Files|*.rtf",
                                 ".wrenTXT", nullptr, editWrenTextProperties};
const TPageRow kWrenTextPage{TEditorPages::pgWrenText, false, "Save Penwell Text File...",
                             "Penwell Text File|*.WrenTXT", "Penwell Text File|*.WrenTXT", ".wrenTXT",
                             exportWrenText, editWrenTextProperties};

} // namespace penwell
