#pragma once
// The customer register: identity and address, the credit account (balance, limit and the switch
// that blocks store credit at the limit), loyalty points, the block for delivery, the instalment and
// collection settings, more personal data and the read-only views of receivables and purchases.
#include "ModeloCadastroBackoffice.h"

#include <DetalheCliente.h>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

namespace apoio {
class TTeclasJanela;
}
namespace endereco {
class TCidadePorNomeEditor;
}

class TfrmDetalheCliente : public TfrmModeloCadastroBackoffice {
    Q_OBJECT
public:
    // id_cliente 0: a new customer. Without the right b_acesso_clientes the creation ends in its
    // message and the silent abort.
    TfrmDetalheCliente(QWidget* sender, int id_cliente);

    // The shown customer's cli_001: 0 while a new one is not saved.
    int cli_001() const { return ChaveAtual(); }

    QTabWidget* pcPrincipal;
    QLineEdit* edNome;
    QComboBox* cbTipoPessoa;
    QLineEdit* edDocumento;
    QLineEdit* edRG;
    QComboBox* cbSituacaoIE;
    QComboBox* cbSexo;
    QDateEdit* edNascimento;
    QLineEdit* edCEP;
    QLineEdit* edEndereco;
    QLineEdit* edNumero;
    QLineEdit* edComplemento;
    QLineEdit* edReferencia;
    QLineEdit* edBairro;
    QLineEdit* edBairroNome;
    QPushButton* btIncluirBairro;
    QPushButton* btEditarBairro;
    QLineEdit* edCidade;
    QLineEdit* edCidadeNome;
    endereco::TCidadePorNomeEditor* cidadePorNome;  // the city typed by name in edCidadeNome
    QLineEdit* edUF;
    QLineEdit* edIBGE;  // the city's IBGE code, shown
    QLineEdit* edTelefone1;
    QLineEdit* edTelefone2;
    QLineEdit* edCelular1;
    QLineEdit* edCelular2;
    QLineEdit* edCelular3;
    QLineEdit* edEmail;
    QLineEdit* edFidelidade;
    QComboBox* cbGrupo;
    QLabel* lbSituacao;
    QLineEdit* edSaldo;
    QLineEdit* edLimite;
    QCheckBox* ckLimiteFiado;
    QPushButton* btCredito;
    QPushButton* btDebito;
    QLineEdit* edPontos;
    QPushButton* btPontosMais;
    QPushButton* btPontosMenos;
    QPushButton* btAtivar;
    QLineEdit* edObsBloqueio;
    QPushButton* btBloquear;
    QPushButton* btDesbloquear;
    QDateEdit* edDataSPC;
    QLineEdit* edDiaVencimento;
    QLineEdit* edDiasAtraso;
    QLineEdit* edDiasAviso;
    QLineEdit* edTaxaJuros;
    QComboBox* cbSituacaoSPC;
    QLineEdit* edMae;
    QLineEdit* edPai;
    QLineEdit* edConjuge;
    QLineEdit* edProfissao;
    QComboBox* cbEstadoCivil;
    QPlainTextEdit* edObservacao;
    QTableWidget* grHistorico;
    QLabel* lbTotalHistorico;
    QTreeWidget* grProdutos;
    QTableWidget* grReceber;
    QTableWidget* grRecebidas;

    // Field rules, run when the field changes while the row is edited or inserted.
    void qrDetalhetipo_pessoaChange();
    void qrDetalhecli_004Change();
    void qrDetalhecep_002Change();
    void qrDetalhecid_001Change();
    void qrDetalhebai_001Change();

    void btAtivarClick();
    void btBloquearClick();
    void btDesbloquearClick();
    void btPontosMaisClick();
    void btPontosMenosClick();
    void btCreditoClick();
    void btDebitoClick();
    void btIncluirBairroClick();
    void btEditarBairroClick();
    void BuscaCEP();
    void BuscaCidade();
    void BuscaBairro();

    // The points the row will hold: stored plus the clicks not yet saved.
    int PontosMostrados() const;

    void FormShow() override;

protected:
    void NovoRegistro() override;
    void AntesGravar() override;
    void DentroDaGravacao() override;
    void EstadoMudou() override;
    bool FormKeyDown(QWidget* campo, QKeyEvent* e);

private:
    void MudarStatus(int sit, const QVariant& obs_bloqueio, bool mudarObs);
    void Lancamento(const QString& tipo);
    void CarregarFinanceiro();

    int m_pontos = 0;  // clicks on the points since the row was read
    apoio::TTeclasJanela* m_teclas = nullptr;
};

// The register behind the interface the delivery desk and the PDV open it through.
class TDetalheClienteCadastro : public IDetalheCliente {
public:
    int NovoCliente(QWidget* owner) override { return Abrir(owner, 0, QString(), QString()); }
    // A known customer opens in edit; a new one starts with the telephone and the name given.
    int Abrir(QWidget* owner, int id_cliente, const QString& telefone, const QString& nome) override;
};
