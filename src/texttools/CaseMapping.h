#pragma once

#include <QString>
#include <QStringView>

namespace penwell {

// The toolkit's upper and lower case of a text (special cases and all), most of it by table.
QString UpperCased(QStringView text);
QString LowerCased(QStringView text);

} // namespace penwell
