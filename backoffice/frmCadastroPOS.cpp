/*
 * Shows the rows of equipamentospos one at a time in read-only fields. The query is opened once in
 * the constructor and stays open; IrPara moves its cursor and m_linha together, and mostrar copies
 * the current row to the fields and sets the buttons.
 */
#include "frmCadastroPOS.h"

#include "ApoioFormularios.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

TfrmCadastroPOS::TfrmCadastroPOS(QWidget* sender) : TfrmModelo(sender), qrPOS(plat::Conexao::ouPrincipal(nullptr))
{
    setObjectName(QStringLiteral("frmCadastroPOS"));
    setWindowTitle(QStringLiteral("CADASTRO POS"));
    DefinirTamanho(560, 290);

    auto* campos = new QFormLayout(pnPrincipal);
    // Each entry holds the address of a member pointer, so the loop can both create the field and
    // store it in the form.
    const struct {
        QLineEdit** campo;
        const char* nome;
        const char* rotulo;
    } definicoes[] = {
        {&edEquipamentoID, "edEquipamentoID", "Equipamento ID"},
        {&edDescricao, "edDescricao", "Descrição"},
        {&edEstabelecimento, "edEstabelecimento", "Estabelecimento"},
        {&edChaveRequisicao, "edChaveRequisicao", "Chave Requisição"},
        {&edEmpresa, "edEmpresa", "Empresa"},
        {&edSerial, "edSerial", "Serial"},
    };
    for (const auto& d : definicoes) {
        *d.campo = apoio::NovoNomeado<QLineEdit>(pnPrincipal, d.nome);
        (*d.campo)->setReadOnly(true);
        // The labels contain accented letters, so they are decoded as UTF-8.
        campos->addRow(QString::fromUtf8(d.rotulo), *d.campo);
    }

    btSair = NovoBotao(QStringLiteral("btSair"), QStringLiteral("Sair"));
    btUltimo = NovoBotao(QStringLiteral("btUltimo"), QStringLiteral(">|"));
    btProximo = NovoBotao(QStringLiteral("btProximo"), QStringLiteral(">"));
    btAnterior = NovoBotao(QStringLiteral("btAnterior"), QStringLiteral("<"));
    btPrimeiro = NovoBotao(QStringLiteral("btPrimeiro"), QStringLiteral("|<"));
    // The buttons may ask for a row outside the range; IrPara brings it back.
    connect(btPrimeiro, &QPushButton::clicked, this, [this] { IrPara(0); });
    connect(btAnterior, &QPushButton::clicked, this, [this] { IrPara(m_linha - 1); });
    connect(btProximo, &QPushButton::clicked, this, [this] { IrPara(m_linha + 1); });
    connect(btUltimo, &QPushButton::clicked, this, [this] { IrPara(qrPOS.quantidade() - 1); });
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });

    qrPOS.definirSQL(QStringLiteral(
        "select equipamentoposid, descricao, estabelecimento, chaverequisicao, empresa, serialpos "
        "from equipamentospos order by equipamentoposid"));
    qrPOS.abrir();
    // Comes last because mostrar writes to the fields and buttons created above and reads the
    // opened query.
    IrPara(0);
}

TfrmCadastroPOS::~TfrmCadastroPOS() = default;

void TfrmCadastroPOS::IrPara(int linha)
{
    const int n = qrPOS.quantidade();
    // With 3 rows, a request for 7 gives 2 and one for -1 gives 0. No rows gives -1, tested first
    // because clamp needs its upper bound not below the lower.
    m_linha = n > 0 ? std::clamp(linha, 0, n - 1) : -1;
    if (m_linha >= 0) {
        // Reaches the row by rewinding and stepping: row 2 takes two calls of proximo.
        qrPOS.primeiro();
        for (int i = 0; i < m_linha; ++i)
            qrPOS.proximo();
    }
    mostrar();
}

void TfrmCadastroPOS::mostrar()
{
    const bool ha = m_linha >= 0;
    // Without a row the fields are blanked and the query is not read.
    auto texto = [&](const char* coluna) { return ha ? qrPOS.texto(QString::fromLatin1(coluna)) : QString(); };
    edEquipamentoID->setText(texto("equipamentoposid"));
    edDescricao->setText(texto("descricao"));
    edEstabelecimento->setText(texto("estabelecimento"));
    edChaveRequisicao->setText(texto("chaverequisicao"));
    edEmpresa->setText(texto("empresa"));
    edSerial->setText(texto("serialpos"));
    // On row 0 of 3 only the two forward buttons work; with a single row none of the four does.
    btPrimeiro->setEnabled(ha && m_linha > 0);
    btAnterior->setEnabled(ha && m_linha > 0);
    btProximo->setEnabled(ha && m_linha < qrPOS.quantidade() - 1);
    btUltimo->setEnabled(ha && m_linha < qrPOS.quantidade() - 1);
}
