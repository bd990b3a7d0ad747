/*
 * Supplies icons that put off their theme lookup until Qt draws them or asks for their size or
 * whether they are null. Those requests all pass through icon(), which looks up the name, then the
 * fallback, and keeps the result for the engine's lifetime.
 */
#include "ThemeIcon.h"

#include <QIconEngine>
#include <QPainter>

namespace penwell {

namespace {

class TThemeIconEngine final : public QIconEngine {
public:
    TThemeIconEngine(QString name, QString fallback) : m_name(std::move(name)), m_fallback(std::move(fallback)) {}

    // A clone takes the names only and does its own lookup when first used.
    QIconEngine* clone() const override { return new TThemeIconEngine(m_name, m_fallback); }
    QString key() const override { return QStringLiteral("penwell-theme"); }
    // Gives the requested name without a lookup, even where the fallback is what gets drawn.
    QString iconName() override { return m_name; }
    bool isNull() override { return icon().isNull(); }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }

private:
    const QIcon& icon()
    {
        if (!m_resolved) {
            // Set before the lookup and whatever it finds, so a name that is missing is not
            // searched for at every paint.
            m_resolved = true;
            m_icon = QIcon::fromTheme(m_name);
            if (m_icon.isNull() && !m_fallback.isEmpty())
                m_icon = QIcon::fromTheme(m_fallback);
        }
        return m_icon;
    }

    QString m_name, m_fallback;
    QIcon m_icon;
    bool m_resolved = false;
};

} // namespace

QIcon ThemeIcon(const QString& name, const QString& fallback)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new TThemeIconEngine(name, fallback));
}

} // namespace penwell
