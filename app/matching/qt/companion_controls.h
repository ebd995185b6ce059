#pragma once
// Labels and buttons of the matching window's companions, made under their control names.

#include <QLabel>
#include <QPushButton>
#include <QString>

namespace trov::app::companion {

inline QLabel* Label(QWidget* parent, const char* name, const char* caption) {
    auto* l = new QLabel(QString::fromUtf8(caption), parent);
    l->setObjectName(name);
    return l;
}

// No button of a companion takes Enter for itself.
inline QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

}  // namespace trov::app::companion
