#pragma once
// The faces the windows are designed with, where this desktop lacks them.
// Header-only, so that the like-sized peer of the benchmark, a plain Qt
// program, installs the very same table.

#include <QFont>
#include <QString>
#include <QStringList>

namespace platform {

inline void substituteDesignedFaces()
{
    const QString dejavu = QStringLiteral("DejaVu Sans"), liberation = QStringLiteral("Liberation Sans");
    // Liberation Sans first: its metrics are close to the faces the fixed-size
    // controls were measured with, where DejaVu Sans runs wider.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Tahoma"), liberation, dejavu});
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {liberation, dejavu});
    QFont::insertSubstitutions(QStringLiteral("Arial"), {liberation, dejavu});
    for (const QString &decorative : {QStringLiteral("DS Goose"), QStringLiteral("DS Eraser2")})
        QFont::insertSubstitutions(decorative,
                                   {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif"), dejavu});
    QFont::insertSubstitutions(QStringLiteral("CourtierC"),
                               {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono")});
}

} // namespace platform
