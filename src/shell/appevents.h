#pragma once
// Application-wide hints: their colour, how soon they show and how long they
// stay, and the one look the windows are drawn in.

#include <QObject>
#include <QProxyStyle>

class AppEvents : public QObject {
    Q_OBJECT
public:
    static constexpr int HintPause = 320;      // ms before a hint shows
    static constexpr int HintHidePause = 4500; // ms a hint stays
    static constexpr unsigned HintColor = 0x008DD7FE;

    explicit AppEvents(QObject *parent = nullptr);
    bool eventFilter(QObject *watched, QEvent *event) override;
};

class OrvexStyle : public QProxyStyle {
    Q_OBJECT
public:
    OrvexStyle();
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
