#pragma once

// The update check: the update description fetched over http(s) with limits, checked as
// untrusted input, and its version compared with the running one as numbers.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <optional>

namespace penwell {

// The build's settings.
QString MakerSite();
QString FeedbackAddress();
bool UpdateCheckOnShow();
// The site followed by "/files/Penwell.orreryUDF", or PENWELL_UPDATE_URL when it is set.
QString UpdateAddress();

// An absolute http or https address with a host.
bool IsWebUrl(const QUrl& url);

// One to four dot-separated numbers of 0 to 65535, missing ones 0; nothing for anything else.
using TVersion = std::array<quint16, 4>;
std::optional<TVersion> ParseVersion(const QString& text);

struct TUpdateInfo {
    QString Version;        // as the description gives it, trimmed
    QString URL;            // direct download; empty when missing or not a web address
    QString AppURL;         // the application's page; the maker's site when missing or not web
    QStringList ReleaseNotes;
    QStringList Dropped;    // addresses left out, and why
};

// Largest description taken; the real one is a few hundred bytes.
inline constexpr qint64 kMaxUpdateDescription = 64 * 1024;
inline constexpr int kMaxReleaseNotes = 1000;

// The description read through the INI engine; nothing (with the reason in `why`) when it is
// binary, not UTF-8, too large, without a valid "Header"/"Version", or with a bad note count.
std::optional<TUpdateInfo> ParseUpdateDescription(const QByteArray& bytes, const QString& makerSite,
                                                  QString* why = nullptr);

struct TDownloadLimits {
    qint64 MaxBytes = kMaxUpdateDescription;
    int TimeoutMs = 10000;   // the whole fetch, redirects included
    int MaxRedirects = 5;
};

struct TDownloadResult {
    bool Ok = false;
    bool TooLarge = false;
    QByteArray Data;
    QString Error;
};

// GETs `url` into memory. Only http and https are fetched, redirects included, never more
// than the limits allow; the events of the calling thread run meanwhile.
TDownloadResult DownloadFile(const QUrl& url, const TDownloadLimits& limits = {});

} // namespace penwell
