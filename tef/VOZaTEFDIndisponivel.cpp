/*
 * Stands in for managers whose client is not available: the constructor stores a type and a name,
 * and the operations that would reach the manager end in Recusar, which raises an error carrying
 * that name. The two pending-transaction methods do nothing instead.
 */
#include "VOZaTEFDIndisponivel.h"

TVOZaTEFDIndisponivel::TVOZaTEFDIndisponivel(QObject* AOwner, TVOZaTEFDTipo ATipo, const QString& ANome)
    : TVOZaTEFDClass(AOwner, ATipo)
{
    // Recusar reads this name back through Name() for its message, so it has to be set before an
    // operation is called.
    SetName(ANome);
}

void TVOZaTEFDIndisponivel::Recusar() const
{
    throw EVOZaTEFDErro(QStringLiteral("Gerenciador Padrão ") + Name() + QStringLiteral(" não disponível nesta versão."));
}

void TVOZaTEFDIndisponivel::Inicializar() { Recusar(); }
void TVOZaTEFDIndisponivel::AtivarGP() { Recusar(); }
void TVOZaTEFDIndisponivel::ATV() { Recusar(); }
// The bool operations have no return statement: Recusar is [[noreturn]], and must stay so for
// these bodies to be valid.
bool TVOZaTEFDIndisponivel::ADM() { Recusar(); }
bool TVOZaTEFDIndisponivel::CRT(const plat::Decimal&, const QString&, const QString&, int) { Recusar(); }
bool TVOZaTEFDIndisponivel::CDP(const QString&, QString&) { Recusar(); }
bool TVOZaTEFDIndisponivel::CHQ(const plat::Decimal&, const QString&, const QString&, const QString&, QChar,
                                const QString&, const QDate&, const QString&, const QString&, const QString&,
                                const QString&, const QString&, const QString&, const QString&, const QString&)
{
    Recusar();
}
void TVOZaTEFDIndisponivel::NCN() { Recusar(); }
void TVOZaTEFDIndisponivel::NCN(const QString&, const QString&, const QString&, const plat::Decimal&, const QString&)
{
    Recusar();
}
void TVOZaTEFDIndisponivel::CNF() { Recusar(); }
void TVOZaTEFDIndisponivel::CNF(const QString&, const QString&, const QString&, const QString&) { Recusar(); }
bool TVOZaTEFDIndisponivel::CNC() { Recusar(); }
bool TVOZaTEFDIndisponivel::CNC(const QString&, const QString&, const QDateTime&, const plat::Decimal&) { Recusar(); }
bool TVOZaTEFDIndisponivel::PRE(const plat::Decimal&, const QString&, int) { Recusar(); }
// Returns quietly where the others raise, so a caller can run its recovery over this client
// without handling an exception.
void TVOZaTEFDIndisponivel::VerificarTransacoesPendentesClass(bool) {}
void TVOZaTEFDIndisponivel::CancelarTransacoesPendentesClass() {}
