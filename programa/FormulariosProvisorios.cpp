#include "FormulariosProvisorios.h"

#include "ModuloProvisorio.h"
#include "Projeto.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Modal.h>
#include <Sql.h>

namespace programa {

namespace {

QList<TAberturaProvisoria>& aberturas()
{
    static QList<TAberturaProvisoria> lista;
    return lista;
}

TfrmMenu& janelaPrincipal()
{
    // All three kinds of check act through the main window, so without one they end in a readable
    // error instead of a null dereference.
    if (!frmMenu)
        throw plat::Erro(QStringLiteral("Esta tela precisa da janela principal."));
    return *frmMenu;
}

// Whether the logged-in user holds one column of every group; a user row that is gone holds nothing.
bool possuiDireitos(const QList<QStringList>& grupos)
{
    QStringList colunas;
    // The groups are flattened into one SELECT, so a single query fetches all the rights; coalesce
    // makes a null column count as a right not held.
    for (const QStringList& g : grupos)
        for (const QString& c : g)
            colunas << QStringLiteral("coalesce(%1, false) as %1").arg(plat::IdentificadorSQL(c));
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral("select %1 from usuarios where usu_001 = :id_usuario").arg(colunas.join(QStringLiteral(", "))));
    q.parametro(QStringLiteral("id_usuario"), Projeto.iUsuario);
    q.abrir();
    if (q.vazia())
        return false;
    // Groups are joined by "and", the columns inside one by "or": {{b_t}, {b_m, b_c}} passes with
    // b_t and b_c, but not with b_m and b_c alone. An empty group refuses.
    for (const QStringList& g : grupos) {
        bool algum = false;
        for (const QString& c : g)
            algum = algum || q.logico(c);
        if (!algum)
            return false;
    }
    return true;
}

}  // namespace

TVerificacao TVerificacao::Direito(const QStringList& umaDelas)
{
    return {Tipo::Direito, {umaDelas}};
}

TVerificacao TVerificacao::Direitos(const QList<QStringList>& grupos)
{
    return {Tipo::Direito, grupos};
}

TVerificacao TVerificacao::Autorizacao(const QString& coluna)
{
    return {Tipo::Autorizacao, {{coluna}}};
}

TVerificacao TVerificacao::Caixa()
{
    return {Tipo::Caixa, {}};
}

QString TVerificacao::texto() const
{
    switch (tipo) {
    case Tipo::Caixa:
        return QStringLiteral("caixa aberto");
    case Tipo::Autorizacao:
        return QStringLiteral("autorização ") + colunas.value(0).value(0);
    case Tipo::Direito:
        break;
    }
    QStringList partes;
    for (const QStringList& g : colunas) {
        const QString ou = g.join(QStringLiteral(" ou "));
        // Brackets appear only where "ou" and "e" would mix: a lone group of two columns needs
        // none.
        partes << (g.size() > 1 && colunas.size() > 1 ? QStringLiteral("(") + ou + QStringLiteral(")") : ou);
    }
    return QStringLiteral("direito ") + partes.join(QStringLiteral(" e "));
}

void Verificar(const QList<TVerificacao>& verificacoes, QStringList* feitas)
{
    for (const TVerificacao& v : verificacoes) {
        // The text goes in before the check runs, so a refused check is the last one listed.
        if (feitas)
            feitas->append(v.texto());
        switch (v.tipo) {
        case TVerificacao::Tipo::Direito:
            janelaPrincipal().VerificaPermissaoAcesso(possuiDireitos(v.colunas));
            break;
        case TVerificacao::Tipo::Autorizacao: {
            int id_usuario = 0;
            if (!janelaPrincipal().ConfirmacaoSenha(v.colunas.value(0).value(0), id_usuario))
                plat::Abort();
            break;
        }
        case TVerificacao::Tipo::Caixa:
            janelaPrincipal().VerificaCaixaAberto();
            break;
        }
    }
}

const QList<TAberturaProvisoria>& AberturasProvisorias()
{
    return aberturas();
}

void LimparAberturasProvisorias()
{
    aberturas().clear();
}

void RegistrarEVerificar(const QString& formulario, const QVariantList& argumentos,
                         const QList<TVerificacao>& verificacoes)
{
    // Only the latest openings are of use to anyone reading them back.
    constexpr qsizetype kMaximo = 200;
    // Dropping the oldest entry before the append keeps the list at 200.
    if (aberturas().size() >= kMaximo)
        aberturas().removeFirst();
    aberturas().append({formulario, argumentos, {}, false});
    // The entry is found again by position: a check may open a dialog that opens another stand-in.
    const qsizetype indice = aberturas().size() - 1;
    QStringList feitas;
    try {
        Verificar(verificacoes, &feitas);
    } catch (...) {
        // Keeps the checks reached before the refusal, then lets the exception go on to end the
        // action; aprovado is still false.
        aberturas()[indice].verificacoes = feitas;
        throw;
    }
    aberturas()[indice].verificacoes = feitas;
    aberturas()[indice].aprovado = true;
}

void AbrirProvisorio(QWidget*, const QString& formulario, const QVariantList& argumentos,
                     const QList<TVerificacao>& verificacoes)
{
    RegistrarEVerificar(formulario, argumentos, verificacoes);
    RecusarModuloIndisponivel();
}

QList<TVerificacao> VerificacoesConfiguracao(bool ASenha, bool AVisivel)
{
    // Either flag gives an empty list, which Verificar passes without asking anything.
    if (ASenha || AVisivel)
        return {};
    return {TVerificacao::Autorizacao(QStringLiteral("b_acesso_configuracao"))};
}

}  // namespace programa
