/*
 * Supplies the update check with its address, its download and its parsing. DownloadFile fetches
 * an address into memory, ParseUpdateDescription turns such bytes into a TUpdateInfo, and
 * ParseVersion makes version texts comparable as numbers. IsWebUrl is the shared test for
 * addresses: the download applies it to the first address and to each redirect target, the parser
 * to the addresses inside the description. Nothing is kept between calls, and failures come back
 * as an empty optional or as Error text.
 */
#include "UpdateCheck.h"

#include "uBigIni.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

#ifndef PENWELL_SITE_URL
// A build can define its own value, which must be a string literal because QStringLiteral accepts
// nothing else.
#define PENWELL_SITE_URL "https://www.orrerydesign.example"
#endif
#ifndef PENWELL_FEEDBACK_EMAIL
#define PENWELL_FEEDBACK_EMAIL "feedback@orrerydesign.example"
#endif
#ifndef PENWELL_UPDATE_CHECK_ON_SHOW
#define PENWELL_UPDATE_CHECK_ON_SHOW 0
#endif

namespace penwell {

QString MakerSite()
{
    return QStringLiteral(PENWELL_SITE_URL);
}

QString FeedbackAddress()
{
    return QStringLiteral(PENWELL_FEEDBACK_EMAIL);
}

bool UpdateCheckOnShow()
{
    return PENWELL_UPDATE_CHECK_ON_SHOW != 0;
}

QString UpdateAddress()
{
    // Read on each call. A variable that is set but empty counts as not set.
    const QString mirror = qEnvironmentVariable("PENWELL_UPDATE_URL");
    return mirror.isEmpty() ? MakerSite() + QStringLiteral("/files/Penwell.orreryUDF") : mirror;
}

bool IsWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

std::optional<TVersion> ParseVersion(const QString& text)
{
    // Splitting keeps empty parts, so "1..2", "1.2." and an empty text each yield an empty part,
    // which the loop refuses.
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() > 4)
        return std::nullopt;
    TVersion v{};
    for (int i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        // Five digits at most keep toUInt from overflowing: 99999 still converts and is then
        // refused by the 65535 test.
        if (p.isEmpty() || p.size() > 5)
            return std::nullopt;
        // Comparing with '0' and '9' directly refuses signs, inner blanks and the digits of other
        // scripts.
        for (const QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        const uint n = p.toUInt();
        if (n > 0xFFFF)
            return std::nullopt;
        v[size_t(i)] = quint16(n);
    }
    return v;
}

std::optional<TUpdateInfo> ParseUpdateDescription(const QByteArray& bytes, const QString& makerSite, QString* why)
{
    const auto fail = [why](const char* reason) -> std::optional<TUpdateInfo> {
        if (why)
            *why = QString::fromLatin1(reason);
        return std::nullopt;
    };
    if (bytes.size() > kMaxUpdateDescription)
        return fail("the update description is too large");
    // A NUL is valid UTF-8, so the decoder below would let it through.
    if (bytes.contains('\0'))
        return fail("the update description is not text");
    // The decoded text is thrown away. Converting to QString is what makes the decoder run, and
    // hasError means nothing before that.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8.decode(bytes));
    if (utf8.hasError())
        return fail("the update description is not text");

    TBigIniFile ini{QString()};
    ini.LoadFromBytes(bytes);
    TUpdateInfo info;
    info.Version = ini.ReadText("Header", "Version").trimmed();
    if (info.Version.isEmpty())
        return fail("the update description names no version");
    // Parsed only as a check. Version keeps the text, so whoever compares it must parse it again.
    if (!ParseVersion(info.Version))
        return fail("the update description's version is not valid");
    // A missing count reads as 0 and passes. The range is tested before the list is read.
    const qint32 count = ini.ReadInteger("ReleaseNotes", "Count", 0);
    if (count < 0 || count > kMaxReleaseNotes)
        return fail("the update description's release notes are not valid");
    ini.ReadList("ReleaseNotes", info.ReleaseNotes);

    // A bad address does not spoil the whole description: the fallback takes its place and Dropped
    // records why. A missing one falls back without a note.
    const auto address = [&](const char* key, const QString& fallback) {
        const QString text = ini.ReadText("Header", key).trimmed();
        if (text.isEmpty())
            return fallback;
        // Strict mode makes QUrl reject malformed text where its default mode would try to repair
        // it.
        if (!IsWebUrl(QUrl(text, QUrl::StrictMode))) {
            info.Dropped << QStringLiteral("%1 left out, not a web address: %2").arg(QLatin1String(key), text);
            return fallback;
        }
        return text;
    };
    info.URL = address("URL", QString());
    info.AppURL = address("AppURL", makerSite);
    return info;
}

TDownloadResult DownloadFile(const QUrl& url, const TDownloadLimits& limits)
{
    TDownloadResult r;
    if (!IsWebUrl(url)) {
        r.Error = QStringLiteral("Only http and https addresses are fetched: ") + url.toDisplayString();
        return r;
    }
    QNetworkAccessManager manager;
    QElapsedTimer clock;
    clock.start();
    QUrl current = url;
    // Redirects are followed here, one request per hop, so that every target is checked
    // before anything is asked of it and the count is ours.
    for (int hop = 0;; ++hop) {
        // One clock covers all hops. With a limit of 10000 ms, a redirect followed after 7000
        // leaves the next request 3000.
        const qint64 left = limits.TimeoutMs - clock.elapsed();
        if (left <= 0) {
            r.Error = QStringLiteral("No answer from %1 within %2 seconds.").arg(url.host()).arg(limits.TimeoutMs / 1000.0);
            break;
        }
        QNetworkRequest request(current);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(int(left));
        request.setHeader(QNetworkRequest::UserAgentHeader,
                          QStringLiteral("Penwell/%1").arg(QCoreApplication::applicationVersion()));
        QNetworkReply* reply = manager.get(request);
        bool timedOut = false;
        // Emptied for each hop, so the body of a redirect answer does not end up in front of the
        // real download.
        r.Data.clear();
        const auto tooLarge = [&] {
            // The flag is set before abort because abort finishes the reply with a cancel error,
            // which would otherwise be reported as a time-out.
            r.TooLarge = true;
            reply->abort();
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
            // A declared length over the limit ends the transfer without waiting for the body. The
            // length may be absent, so the bytes are counted as well.
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > limits.MaxBytes)
                tooLarge();
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
            // Reads up to one byte past the limit to tell full from too large: with 65536 allowed,
            // 65536 bytes pass and a 65537th trips the test.
            r.Data += reply->read(limits.MaxBytes + 1 - r.Data.size());
            if (r.Data.size() > limits.MaxBytes)
                tooLarge();
        });
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The transfer time-out restarts with every byte; this one bounds the whole fetch.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
            timedOut = true;
            reply->abort();
        });
        deadline.start(int(left));
        // A reply that has already finished will not emit the signal again, so the loop is entered
        // only while one is pending. User input is held back meanwhile, but network and timer
        // events run.
        if (!reply->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);

        // All that is needed later is copied out here, before the reply is deleted.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray location = reply->rawHeader("Location");
        const QNetworkReply::NetworkError error = reply->error();
        const QString errorText = reply->errorString();
        // Picks up bytes not yet delivered through readyRead, under the same one-past-the-limit
        // rule. The size is therefore tested once more below.
        if (!r.TooLarge && !timedOut && error == QNetworkReply::NoError)
            r.Data += reply->readAll().left(limits.MaxBytes + 1 - r.Data.size());
        // Not left to deleteLater: inside a dialog's event loop that would wait for the dialog.
        delete reply;

        if (r.TooLarge || r.Data.size() > limits.MaxBytes) {
            r.TooLarge = true;
            r.Error = QStringLiteral("The download is larger than %1 bytes.").arg(limits.MaxBytes);
        } else if (timedOut || error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
            r.Error = QStringLiteral("No answer from %1 within %2 seconds.").arg(url.host()).arg(limits.TimeoutMs / 1000.0);
        } else if (status >= 300 && status < 400 && !location.isEmpty()) {
            // A relative Location is resolved against the address that sent it, which after the
            // first hop is no longer the original one.
            const QUrl target = current.resolved(QUrl(QString::fromUtf8(location)));
            if (!IsWebUrl(target)) {
                r.Error = QStringLiteral("Redirected to an address that is not http or https: ") + target.toDisplayString();
            } else if (hop >= limits.MaxRedirects) {
                // Hops count from 0, so a limit of 5 follows the redirects of hops 0 to 4 and
                // refuses the sixth, after six requests at most.
                r.Error = QStringLiteral("Too many redirections.");
            } else {
                current = target;
                continue;
            }
        } else if (error != QNetworkReply::NoError) {
            r.Error = errorText;
        } else if (status < 200 || status > 299) {
            // Also reached by a 3xx answer without a Location, since there is nothing to follow.
            r.Error = QStringLiteral("The server answered %1.").arg(status);
        } else {
            r.Ok = true;
        }
        break;
    }
    // A failed fetch hands back no partial body.
    if (!r.Ok)
        r.Data.clear();
    return r;
}

} // namespace penwell
