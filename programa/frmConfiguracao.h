#pragma once
// Until the back office's settings form is written, "CONFIGURAÇÃO PRINCIPAL" opens this stand-in: one
// button per printer role, each opening the POS-printer set-up of that role.
#include <Modal.h>

#include <QStringList>

class QPushButton;

namespace programa {

class TfrmConfiguracao : public plat::TDialogo {
    Q_OBJECT
public:
    explicit TfrmConfiguracao(QWidget* parent = nullptr);

    // "TERMICA", "BALCAO", "COZINHA", "BAR", "SALAO", "AMBIENTE", "CAIXA", "DELIVERY".
    static QStringList PapeisImpressora();

    // The set-up form of the role, shown modally and released.
    void AbrirConfiguracaoImpressora(const QString& papel);

    // The rooms of the tables, for the logged-in company.
    void AbrirVinculacaoAmbientes();

    QList<QPushButton*> btImpressoras;
    QPushButton* btVincularAmbientes;
};

}  // namespace programa
