#pragma once
// The global state record of the run: company, user, open cash register, terminal defaults, the
// software-house lines and the outgoing mail account. Filled at start-up and login; read everywhere.
#include <Decimal.h>

#include <QDateTime>
#include <QString>
#include <cstdint>

struct TProjeto {
    std::int32_t iEmp = 0;
    QString sEmp;
    QString sEmpFantasia;
    std::int32_t iUsuario = 0;
    QString sUsuario;
    QString sUsuarioCaixa;
    QString sLoginUsuario;
    QString sInfoDevSistema1;
    QString sInfoDevSistema2;
    QString sSiteDevSistema;
    QString sSoftwareHouse;
    bool bSalvaLayoutCons = false;
    bool bFiltroCreate = false;
    bool bUsaEntregaParcialMat = false;
    bool bUsaControleEstoque = false;
    bool bQualidade = false;
    std::int32_t iMaterial = 0;
    plat::Decimal dEstoque;   // never set; kept for the record's shape
    plat::Decimal dReserva;   // never set; kept for the record's shape
    QString sFoneCliente;
    std::int32_t iContaCorrente = 0;
    std::int32_t iFormaPagamento = 0;
    std::int32_t iPlanoConta = 0;
    std::int32_t iIDCaixa = 0;
    QDateTime dCaixaDataAbertura;
    QDateTime dCaixaHoraAbertura;
    QDateTime dCaixaDataFechamento;
    QDateTime dCaixaHoraFechamento;
    std::int32_t MailPort = 0;
    QString MailHost;
    QString MailUsername;
    QString MailPassword;  // held only in memory
    QString dTEF_REQ;
    QString dTEF_REP;
    QString dTEF_VIAS;
    std::int16_t dTEF_TIPO = 0;
};

extern TProjeto Projeto;

// Back to the zeroed record of a new run (tests start every case from it).
void ZerarProjeto();

// The operator the receipts and cash slips name: the user of the open cash register, who may be
// another than the one logged in (a register of the terminal opened by a colleague, or the shop's one
// shared register); the logged-in user when no register is open.
QString OperadorCaixa();

// The software-house lines printed on receipts and fiscal printouts.
namespace SoftwareHouse {
inline const QString Nome = QStringLiteral("Talvora");
inline const QString Telefone = QStringLiteral("(11) 4000-0000");
inline const QString Site = QStringLiteral("www.talvora.com.br");
}  // namespace SoftwareHouse
