#pragma once
// The list of users: every user with its waiter and courier functions and status, searched by name
// or login from the start (or anywhere with the partial-term option).
#include <frmModeloConsulta.h>

#include <QVariantMap>

class QCheckBox;

class TfrmConsUsuarios : public TfrmModeloConsulta {
    Q_OBJECT
public:
    explicit TfrmConsUsuarios(QWidget* sender);

    QCheckBox* ckTermoParcialBusca;

    void btPesquisarClick() override;
    void btNovoClick() override;
    void btAbrirRegistroClick() override;

    // The search condition for the chosen field (0 name, 1 login) and its bound value.
    static QString CondicaoBusca(int campo, const QString& termo, bool parcial, QVariantMap& parametros);

private:
    void Abrir(int id);
    void AbrirConsulta(const QString& condicao, const QVariantMap& parametros);

    // The search in force, run again when a record closes.
    QString m_condicao;
    QVariantMap m_parametros;
};
