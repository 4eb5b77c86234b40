#pragma once
// The About window: a fixed-size dialog with the product's name, version, a short
// description and a "Close" button.
#include <QDialog>
#include <memory>

#include "ui/Host.h"

std::unique_ptr<QDialog> MakeAboutDialog(const TAboutInfo& about, QWidget* parent);
