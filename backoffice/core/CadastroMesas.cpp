/*
 * Creates, deletes and lists what a company has in its tables register. CadastrarFaixaMesas lets
 * ConferirFaixaMesas refuse a bad range before the database is touched, then takes the lock, looks
 * for a number already in use and inserts one row per number. Refusals come back as a
 * TResultadoFaixaMesas, which MensagemFaixaMesas turns into text, while database errors travel as
 * exceptions.
 */
#include "CadastroMesas.h"

#include "RotinasBanco.h"
#include "TiposTrava.h"

#include <Sql.h>

#include <algorithm>

using plat::Conexao;
using plat::Consulta;

namespace {
const QString cTabela = QStringLiteral("mesa");
}  // namespace

QString MensagemFaixaMesas(TResultadoFaixaMesas r)
{
    // There is no default case, so a compiler can warn when a new result is added without a
    // message.
    switch (r) {
    case TResultadoFaixaMesas::Gravada:
        break;
    case TResultadoFaixaMesas::NomeVazio:
        return QStringLiteral("CAMPO DESCRIÇÃO NÃO PODE SER VAZIO");
    case TResultadoFaixaMesas::FaixaZero:
        return QStringLiteral("FAIXA DE MESAS NÃO PODE SER 0");
    case TResultadoFaixaMesas::FaixaInvertida:
        return QStringLiteral("FAIXA DE MESAS INVERTIDA: A MESA FINAL É MENOR QUE A INICIAL");
    case TResultadoFaixaMesas::NumeroJaExiste:
        return QStringLiteral("ESSE NÚMERO DE MESA JÁ EXISTE, POR FAVOR INFORME UM NÚMERO VALIDO");
    }
    return {};
}

TResultadoFaixaMesas ConferirFaixaMesas(const TFaixaMesas& faixa)
{
    if (faixa.nome.trimmed().isEmpty())
        return TResultadoFaixaMesas::NomeVazio;
    // Both ends must be 0 or below to stop here: 0 to 0 gives FaixaZero, while 5 to 0 goes on to
    // the next check and gives FaixaInvertida.
    if (faixa.inicial <= 0 && faixa.final <= 0)
        return TResultadoFaixaMesas::FaixaZero;
    if (faixa.final < faixa.inicial)
        return TResultadoFaixaMesas::FaixaInvertida;
    // At this point Gravada only means that the checks passed; nothing has been written yet.
    return TResultadoFaixaMesas::Gravada;
}

// The outer trim serves a blank name, where the separator would otherwise come first: "" and 12
// give "12".
QString NomeMesa(const QString& nome, int numero)
{
    // Blanks typed around the name would double the one before the number.
    return (nome.trimmed() + QLatin1Char(' ') + QString::number(numero)).trimmed();
}

TResultadoFaixaMesas CadastrarFaixaMesas(Conexao& c, int empresa, int usuario, const TFaixaMesas& faixa)
{
    const TResultadoFaixaMesas conferida = ConferirFaixaMesas(faixa);
    if (conferida != TResultadoFaixaMesas::Gravada)
        return conferida;
    plat::Transacao t(&c);
    TravarNaTransacao(c, TipoTrava::SorteioChave, plat::ChaveTrava(cTabela, empresa));
    Consulta existe(&c);
    existe.definirSQL(QStringLiteral("select 1 from mesa where emp_001 = :emp and sit_001 = 4 "
                                     "and mes_003 between :inicial and :final limit 1"));
    existe.parametro(QStringLiteral("emp"), empresa);
    existe.parametro(QStringLiteral("inicial"), faixa.inicial);
    existe.parametro(QStringLiteral("final"), faixa.final);
    existe.abrir();
    // Returning without confirmar() ends the transaction before any insert has been made.
    if (!existe.vazia())
        return TResultadoFaixaMesas::NumeroJaExiste;
    Consulta inserir(&c);
    inserir.definirSQL(QStringLiteral(
        "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001, usu_001_1, dat_001_1, ambiente) "
        "values (:emp, :id, :nome, :numero, 4, :usuario, now()::timestamp(0), :ambiente)"));
    // The statement is set once and its parameters are given again on each pass. Both ends are
    // included: 10 to 12 inserts three rows, 7 to 7 inserts one.
    for (int numero = faixa.inicial; numero <= faixa.final; ++numero) {
        inserir.parametro(QStringLiteral("emp"), empresa);
        inserir.parametro(QStringLiteral("id"),
                          ProximoCodigo(c, cTabela, QStringLiteral("mes_001"), empresa, QStringLiteral("emp_001")));
        inserir.parametro(QStringLiteral("nome"), NomeMesa(faixa.nome, numero));
        inserir.parametro(QStringLiteral("numero"), numero);
        inserir.parametro(QStringLiteral("usuario"), usuario);
        inserir.parametro(QStringLiteral("ambiente"), faixa.ambiente);
        inserir.executar();
    }
    t.confirmar();
    return TResultadoFaixaMesas::Gravada;
}

int ExcluirMesasAtivas(Conexao& c, int empresa)
{
    // Tables of the company in any other status stay in the register.
    Consulta q(&c);
    q.definirSQL(QStringLiteral("delete from mesa where emp_001 = :emp and sit_001 = 4"));
    q.parametro(QStringLiteral("emp"), empresa);
    return q.executar();
}

QList<TAmbienteMesa> AmbientesDaEmpresa(Conexao& c, int empresa)
{
    Consulta q(&c);
    q.definirSQL(QStringLiteral(
        "select ambiente1, ambiente2, ambiente3, ambiente4 from ambiente where id_empresa = :emp"));
    q.parametro(QStringLiteral("emp"), empresa);
    q.abrir();
    QList<TAmbienteMesa> r;
    if (q.vazia())
        return r;
    for (int n = 1; n <= 4; ++n) {
        // The number completes the column name, from ambiente1 to ambiente4. Blank columns are
        // skipped without renumbering the rest.
        const QString descricao = q.texto(QStringLiteral("ambiente") + QString::number(n)).trimmed();
        if (!descricao.isEmpty())
            r.append({n, descricao});
    }
    // The number moves with its name, so it still points to the right column after sorting:
    // "Varanda" in ambiente1 and "Bar" in ambiente2 give 2 "Bar", then 1 "Varanda". Names that
    // differ only in case keep their column order.
    std::stable_sort(r.begin(), r.end(), [](const TAmbienteMesa& a, const TAmbienteMesa& b) {
        return a.descricao.compare(b.descricao, Qt::CaseInsensitive) < 0;
    });
    return r;
}
