#include "gui/AboutDialog.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/QtConvert.h"

std::unique_ptr<QDialog> MakeAboutDialog(const TAboutInfo& about, QWidget* parent) {
    auto dlg = std::make_unique<QDialog>(parent);
    dlg->setObjectName(QStringLiteral("AboutBox"));
    dlg->setWindowTitle(QStr(about.Title));
    dlg->setFixedSize(about.Width, about.Height);
    dlg->setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(dlg.get());
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(10);
    layout->addStretch(1);

    auto* product = new QLabel(QStr(about.Product), dlg.get());
    product->setObjectName(QStringLiteral("AboutProduct"));
    QFont big = product->font();
    // The application font may be set in pixels (then it has no point size).
    if (big.pointSizeF() > 0) big.setPointSizeF(big.pointSizeF() * 2);
    else big.setPixelSize(big.pixelSize() * 2);
    big.setBold(true);
    product->setFont(big);
    product->setAlignment(Qt::AlignHCenter);
    layout->addWidget(product);

    auto* version = new QLabel(QStr(about.Version), dlg.get());
    version->setObjectName(QStringLiteral("AboutVersion"));
    version->setAlignment(Qt::AlignHCenter);
    layout->addWidget(version);

    auto* description = new QLabel(QStr(about.Description), dlg.get());
    description->setObjectName(QStringLiteral("AboutDescription"));
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addSpacing(8);
    layout->addWidget(description);
    layout->addStretch(2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), dlg.get());
    close->setObjectName(QStringLiteral("AboutClose"));
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, dlg.get(), &QDialog::accept);
    buttons->addWidget(close);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return dlg;
}
