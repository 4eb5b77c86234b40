#include "gui/FormDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "gui/QtConvert.h"

TFormDialog::TFormDialog(const TInputForm& form, QWidget* parent) : QDialog(parent), FForm(form) {
    setObjectName(QStringLiteral("InputForm"));
    setWindowTitle(QStr(form.Caption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);

    auto* prompt = new QLabel(QStr(form.Prompt).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
    prompt->setObjectName(QStringLiteral("InputFormPrompt"));
    prompt->setTextFormat(Qt::PlainText);
    layout->addWidget(prompt);

    auto* fields = new QFormLayout;
    for (const TFormField& f : form.Fields) {
        auto* edit = new QLineEdit(QStr(f.Value), this);
        edit->setEchoMode(f.Password ? QLineEdit::Password : QLineEdit::Normal);
        edit->setPlaceholderText(QStr(f.Placeholder));
        // Room for a URL or a key without scrolling inside the field.
        edit->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 48);
        fields->addRow(QStr(f.Label) + QLatin1Char(':'), edit);
        FEdits.push_back(edit);
    }
    layout->addLayout(fields);

    if (!form.Note.empty()) {
        auto* note = new QLabel(QStr(form.Note), this);
        note->setObjectName(QStringLiteral("InputFormNote"));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    FError = new QLabel(this);
    FError->setObjectName(QStringLiteral("InputFormError"));
    FError->setTextFormat(Qt::PlainText);
    FError->setWordWrap(true);
    FError->setStyleSheet(QStringLiteral("color: #B00020;"));
    FError->hide();
    layout->addWidget(FError);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::vector<TFormField> TFormDialog::Fields() const {
    std::vector<TFormField> out = FForm.Fields;
    for (size_t i = 0; i < out.size() && i < FEdits.size(); ++i) out[i].Value = StdStr(FEdits[i]->text());
    return out;
}

void TFormDialog::accept() {
    const std::string error = FForm.Check ? FForm.Check(Fields()) : std::string();
    if (error.empty()) {
        QDialog::accept();
        return;
    }
    FError->setText(QStr(error));
    FError->show();
}
