/*
 * Builds the payables filter controls into a caller's grid and reads them back as a
 * cpagar::TFiltroContasPagar. The constructor fills rows 0 to 3, attaches the supplier and account
 * searches and sets the starting values; Filtro() then takes a snapshot of the controls. Combo
 * positions are passed on as the filter's numeric codes, so the item order must match its enums.
 * The constructor does not call AtualizarDatas(), which matches the date controls to the chosen
 * radio button.
 */
#include "FiltroContasPagarTela.h"

#include "ApoioFormularios.h"
#include "CodigoComBusca.h"

#include <Relogio.h>

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TFiltroContasPagarTela::TFiltroContasPagarTela(QWidget* pai, QGridLayout* grade, const Nomes& nomes)
{
    // Captions are decoded as UTF-8, which "Situação" needs, and get a colon when
    // nomes.dois_pontos is set.
    const auto rotulo = [&](const char* texto) {
        QString t = QString::fromUtf8(texto);
        if (nomes.dois_pontos)
            t += QLatin1Char(':');
        return new QLabel(t, pai);
    };
    rbTodasDatas = apoio::NovoNomeado<QRadioButton>(pai, "rbTodasDatas");
    rbTodasDatas->setText(QStringLiteral("Todas as datas"));
    rbIntervalo = apoio::NovoNomeado<QRadioButton>(pai, nomes.intervalo);
    rbIntervalo->setText(QStringLiteral("No intervalo de datas"));
    grade->addWidget(rbTodasDatas, 0, 0);
    grade->addWidget(rbIntervalo, 0, 1);
    grade->addWidget(rotulo("Filtrar por"), 0, 2);
    cbFiltrarPor = apoio::NovoNomeado<QComboBox>(pai, "cbFiltrarPor");
    // The index doubles as the TFiltroContasPagar::Data value, 0 Lancamento to 3 Cancelamento; a
    // new date kind needs a higher bound.
    for (int i = 0; i < 4; ++i)
        cbFiltrarPor->addItem(cpagar::DataTexto(i));
    grade->addWidget(cbFiltrarPor, 0, 3);
    edInicio = apoio::NovoNomeado<QDateEdit>(pai, "edInicio");
    edFim = apoio::NovoNomeado<QDateEdit>(pai, "edFim");
    for (QDateEdit* d : {edInicio, edFim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    grade->addWidget(edInicio, 0, 4);
    grade->addWidget(new QLabel(QStringLiteral("a"), pai), 0, 5);
    grade->addWidget(edFim, 0, 6);
    cbCampoTexto = apoio::NovoNomeado<QComboBox>(pai, "cbCampoTexto");
    // Same order as TFiltroContasPagar::Texto; reordering the items would make Filtro() report
    // another field.
    cbCampoTexto->addItems({QStringLiteral("Nota"), QStringLiteral("Documento"), QStringLiteral("Histórico")});
    grade->addWidget(cbCampoTexto, 1, 0);
    edTexto = apoio::NovoNomeado<QLineEdit>(pai, "edTexto");
    grade->addWidget(edTexto, 1, 1, 1, 2);
    grade->addWidget(rotulo("Situação"), 1, 3);
    cbSituacao = apoio::NovoNomeado<QComboBox>(pai, "cbSituacao");
    for (int i = 0; i < 5; ++i)
        cbSituacao->addItem(cpagar::SituacaoTexto(i));
    grade->addWidget(cbSituacao, 1, 4, 1, 3);
    // Builds one search row and hands the edit and label back through the reference parameters, so
    // the members are set before the searches below use them. The button is the return value.
    const auto linhaBusca = [&](int linha, const char* texto, const char* nomeEdit, const char* nomeBotao,
                                const char* nomeRotulo, QLineEdit*& edit, QLabel*& lb) {
        grade->addWidget(rotulo(texto), linha, 0);
        edit = apoio::NovoNomeado<QLineEdit>(pai, nomeEdit);
        auto* botao = apoio::NovoNomeado<QPushButton>(pai, nomeBotao);
        botao->setText(QStringLiteral("..."));
        // In a QDialog, an auto-default button can be triggered by Enter pressed in an edit.
        botao->setAutoDefault(false);
        lb = apoio::NovoNomeado<QLabel>(pai, nomeRotulo);
        grade->addWidget(edit, linha, 1);
        grade->addWidget(botao, linha, 2);
        grade->addWidget(lb, linha, 3, 1, 4);
        return botao;
    };
    QPushButton* btBuscaFornecedor =
        linhaBusca(2, "Fornecedor", nomes.fornecedor, "btBuscaFornecedor", "lbFornecedor", edFornecedor, lbFornecedor);
    QPushButton* btBuscaConta = linhaBusca(3, "Conta", nomes.conta, "btBuscaConta", "lbConta", edConta, lbConta);
    btFiltrar = apoio::NovoNomeado<QPushButton>(pai, nomes.filtrar);
    btFiltrar->setText(QStringLiteral("Filtrar"));
    btFiltrar->setAutoDefault(false);
    grade->addWidget(btFiltrar, 0, 7, 4, 1);
    buscaFornecedor = BuscaFornecedor(edFornecedor, lbFornecedor, btBuscaFornecedor, true);
    buscaConta = BuscaConta(edConta, lbConta, btBuscaConta);

    const QDate hoje = plat::Hoje();
    // The interval is preset to the month so far: on 17 March it runs from 1 to 17 March. It stays
    // out of use at first, as "Todas as datas" is checked below.
    edInicio->setDate(QDate(hoje.year(), hoje.month(), 1));
    edFim->setDate(hoje);
    cbFiltrarPor->setCurrentIndex(cpagar::TFiltroContasPagar::Lancamento);
    cbCampoTexto->setCurrentIndex(cpagar::TFiltroContasPagar::Nota);
    cbSituacao->setCurrentIndex(cpagar::TFiltroContasPagar::NaoPagas);
    rbTodasDatas->setChecked(true);
}

// Enables the date edits only while the interval is chosen. With com_tipo false, the date kind
// combo keeps its present state.
void TFiltroContasPagarTela::AtualizarDatas(bool com_tipo)
{
    const bool intervalo = rbIntervalo->isChecked();
    if (com_tipo)
        cbFiltrarPor->setEnabled(intervalo);
    edInicio->setEnabled(intervalo);
    edFim->setEnabled(intervalo);
}

// The dates are copied even when intervalo is false, so a reader must test that flag first. The
// text is passed on untrimmed.
cpagar::TFiltroContasPagar TFiltroContasPagarTela::Filtro() const
{
    cpagar::TFiltroContasPagar f;
    f.intervalo = rbIntervalo->isChecked();
    f.coluna_data = cbFiltrarPor->currentIndex();
    f.inicio = edInicio->date();
    f.fim = edFim->date();
    f.campo_texto = cbCampoTexto->currentIndex();
    f.texto = edTexto->text();
    f.situacao = cbSituacao->currentIndex();
    f.id_fornecedor = buscaFornecedor->codigo;
    f.id_conta = buscaConta->codigo;
    return f;
}
