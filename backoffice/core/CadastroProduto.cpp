/*
 * Keeps the product register on the database: checks a record, fills a new one, saves, deletes or
 * inactivates it, and maintains its composition, fiscal columns and the NCM table. A new record
 * goes from ValoresNovoProduto, which proposes an id and a code, through VerificarProduto to
 * GravarProduto, which draws the final id and tests the code again inside its transaction. The
 * proposed id passed to GravarProduto is how it knows whether the user replaced the code. Product
 * and composition queries are limited to the company in Projeto.iEmp, while the NCM queries have
 * no company filter.
 */
#include "CadastroProduto.h"

#include "Projeto.h"
#include "RotinasBanco.h"
#include "TiposTrava.h"

#include <Travas.h>

using plat::Consulta;
using plat::Conexao;
using plat::Decimal;

namespace produto {

namespace {

QVariant dec(const Decimal& d)
{
    // Record columns and query parameters travel as QVariant, so the Decimal is wrapped whole and
    // does not pass through a double, which would lose exact cents.
    return QVariant::fromValue(d);
}

bool vazio(const QVariant& v)
{
    // Text made only of spaces counts as empty, so "   " in a required field fails the same way as
    // null.
    return v.isNull() || plat::VariantTexto(v).trimmed().isEmpty();
}

// The lock every new product's key draw takes: an edit that may change a code waits for it too.
void TravarCodigos(Conexao& c)
{
    // The key joins the table name and the company, so saves in another company do not wait here.
    // Call it with a transaction already open, as GravarProduto does.
    TravarNaTransacao(c, TipoTrava::SorteioChave, plat::ChaveTrava(QStringLiteral("materiais"), Projeto.iEmp));
}

// The company had no size names when the product was opened. Nothing typed: no row. Typed: the row,
// or the names into the row another terminal made meanwhile (its save held the same key lock, so it
// is seen here).
void PrepararNovosNomesTamanho(Conexao& c, plat::RegistroEditavel& tamanhos)
{
    // The typed names are copied out first because the cancel further down discards them from the
    // record. The company column is left out: it is the row's key, not something typed.
    QVariantMap nomes;
    for (const QString& coluna : tamanhos.colunas())
        if (coluna != QLatin1String("id_empresa") && tamanhos.alterado(coluna))
            nomes.insert(coluna, tamanhos.valor(coluna));
    if (nomes.isEmpty()) {
        tamanhos.cancelar();
        return;
    }
    Consulta q(&c);
    q.definirSQL(QStringLiteral("select 1 from desc_tamanho_material where id_empresa = :emp"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    // Still no row for the company: the record stays in insert mode and needs just its key before
    // GravarProduto writes it.
    if (q.vazia()) {
        tamanhos.definir(QStringLiteral("id_empresa"), Projeto.iEmp);
        return;
    }
    // The row exists now, so a second insert would be wrong. The insert is dropped, the existing
    // row opened for edit and the typed columns replayed on it. Sizes not typed here keep the
    // names the other terminal gave them.
    tamanhos.cancelar();
    tamanhos.abrir({Projeto.iEmp});
    tamanhos.editar();
    for (auto i = nomes.constBegin(); i != nomes.constEnd(); ++i)
        tamanhos.definir(i.key(), i.value());
}

}  // namespace

std::optional<TProdutoCodigo> ProdutoComCodigo(Conexao& c, const QString& codigo, int idProprio)
{
    // Trimming decides just whether there is a code at all; the query below compares the text as
    // it was given.
    if (codigo.trimmed().isEmpty())
        return std::nullopt;
    Consulta q(&c);
    // Ordering by id makes the answer stable: if several products hold the code, the one with the
    // lowest id is reported.
    q.definirSQL(QStringLiteral("select mat_001, mat_003 from materiais where emp_001 = :emp and mat_004 = :codigo "
                                "and mat_001 <> :id order by mat_001 limit 1"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("codigo"), codigo);
    q.parametro(QStringLiteral("id"), idProprio);
    q.abrir();
    if (q.vazia())
        return std::nullopt;
    return TProdutoCodigo{q.inteiro(QStringLiteral("mat_001")), q.texto(QStringLiteral("mat_003"))};
}

QString MensagemCodigoRepetido(const TProdutoCodigo& outro)
{
    // The id is filled in first and, being a number, cannot bring in a new place marker. A
    // description that happens to contain "%1" is therefore shown as it is. Id 12 and "Bolo" end
    // the message with "12 - Bolo".
    return QStringLiteral("Este código já foi cadastrado para o produto: \r\n%1 - %2").arg(outro.id).arg(outro.descricao);
}

// Carries the product as well as the ready message, so a handler can use the id without reading it
// back from the text.
ECodigoRepetido::ECodigoRepetido(const TProdutoCodigo& o) : plat::Erro(MensagemCodigoRepetido(o)), outro(o) {}

std::optional<TFalhaProduto> VerificarProduto(Conexao& c, const plat::RegistroEditavel& p)
{
    // Messages have accents and are read as UTF-8; column names are plain ASCII.
    const auto falha = [](const char* mensagem, const char* coluna) {
        return std::optional<TFalhaProduto>(TFalhaProduto{QString::fromUtf8(mensagem), QString::fromLatin1(coluna)});
    };
    if (vazio(p.valor(QStringLiteral("mat_004"))))
        return falha("Favor informar um código de referência.", "mat_004");
    if (vazio(p.valor(QStringLiteral("mat_003"))))
        return falha("Favor informar a Descrição.", "mat_003");
    // Products without a second code are not compared: only a real code can be taken twice.
    const QString codigo2 = plat::VariantTexto(p.valor(QStringLiteral("mat_002")));
    if (!codigo2.isEmpty()) {
        Consulta q(&c);
        q.definirSQL(QStringLiteral("select 1 from materiais where emp_001 = :emp and mat_002 = :codigo "
                                    "and mat_001 <> :id limit 1"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.parametro(QStringLiteral("codigo"), codigo2);
        // A record being inserted holds just a proposed id, which another terminal may have saved
        // meanwhile. Excluding that id would hide the other product: with both showing 120 and the
        // other already stored as 120, its second code would not be compared. Zero excludes
        // nobody, since proposed ids start at 1.
        q.parametro(QStringLiteral("id"), p.estado() == plat::RegistroEditavel::Estado::Inserindo
                                              ? 0
                                              : plat::VariantInteiro(p.valor(QStringLiteral("mat_001"))));
        q.abrir();
        if (!q.vazia())
            return falha("Esse Material já foi cadastrado.", "mat_001");
    }
    // Tests for null, not for zero. New products start with price 0, so this stops a price that
    // was cleared and lets 0 through.
    if (p.valor(QStringLiteral("mat_008")).isNull())
        return falha("Favor informar um Valor Unitário.", "mat_008");
    if (p.valor(QStringLiteral("cat_001")).isNull())
        return falha("Favor informar a categoria.", "cat_001");
    if (p.valor(QStringLiteral("uni_001")).isNull())
        return falha("Favor informar uma Unidade.", "uni_001");
    if (p.valor(QStringLiteral("id_setor")).isNull())
        return falha("Favor informar o setor.", "id_setor");
    return std::nullopt;
}

int IdProposto(Conexao& c)
{
    Consulta q(&c);
    // Takes no lock, so two terminals can be shown the same number; it is a suggestion that
    // GravarProduto replaces. With 119 as the largest id it gives 120, and with no products max is
    // null and coalesce leads to 1.
    q.definirSQL(QStringLiteral("select coalesce(max(mat_001),0)+1 as id from materiais where emp_001 = :emp"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    return q.inteiro(QStringLiteral("id"));
}

void ValoresNovoProduto(Conexao& c, plat::RegistroEditavel& p)
{
    // The creation time comes from the server, so terminals with different clocks stamp
    // consistently.
    p.definir(QStringLiteral("dat_001_1"), DataHoraServidor(&c));
    p.definir(QStringLiteral("usu_001_1"), Projeto.iUsuario);
    for (const char* coluna : {"mat_008", "mat_012", "mat_018", "valor_atacado", "mat_017", "mat_020"})
        p.definir(QString::fromLatin1(coluna), dec(Decimal(0)));
    for (const char* coluna : {"mat_009", "mat_021"})
        p.definir(QString::fromLatin1(coluna), 0);
    p.definir(QStringLiteral("mat_014"), dec(Decimal(0)));
    p.definir(QStringLiteral("mat_015"), dec(Decimal(0)));
    p.definir(QStringLiteral("tipo_producao"), QStringLiteral("P"));
    // One read serves both id and code. GravarProduto compares the code with the proposed id to
    // see whether the user typed another, so the two must start out equal.
    const int id = IdProposto(c);
    p.definir(QStringLiteral("mat_001"), id);
    p.definir(QStringLiteral("mat_004"), QString::number(id));
    p.definir(QStringLiteral("emp_001"), Projeto.iEmp);
    p.definir(QStringLiteral("mtp_001"), 1);
    for (const char* coluna : {"b_venda_tamanho", "b_peso_balanca", "b_exporta_peso_balanca",
                               "b_exige_alterar_preco_venda", "b_exige_70pc_valor_unit", "disponivel"})
        p.definir(QString::fromLatin1(coluna), false);
    p.definir(QStringLiteral("tamanho_padrao"), QStringLiteral("M"));
    p.definir(QStringLiteral("sit_001"), 4);
    p.definir(QStringLiteral("rendimento"), dec(Decimal(100)));
    p.definir(QStringLiteral("tipo"), QStringLiteral("P"));
}

int GravarProduto(Conexao& c, plat::RegistroEditavel& p, plat::RegistroEditavel* tamanhos, int idProposto)
{
    using E = plat::RegistroEditavel::Estado;
    // Decided once, before any write: the record's state may change while saving, and the later
    // steps still need to know which path was taken.
    const bool novo = p.estado() == E::Inserindo;
    if (!novo && p.estado() != E::Editando)
        throw plat::Erro(QStringLiteral("O produto não está em edição."));
    // Kept outside the try block because the insert path overwrites both columns, and the handler
    // has to put back what the user was seeing.
    const QVariant idAntes = p.valor(QStringLiteral("mat_001"));
    const QVariant codigoAntes = p.valor(QStringLiteral("mat_004"));
    int id = 0;
    try {
        plat::Transacao t(&c);
        if (novo) {
            id = ProximoCodigo(c, QStringLiteral("materiais"), QStringLiteral("mat_001"), Projeto.iEmp,
                               QStringLiteral("emp_001"));
            p.definir(QStringLiteral("mat_001"), id);
            // The code follows the id only while it is still the proposal. Proposed 120, drawn
            // 122: code "120" becomes "122", but a typed "A7" stays. Without this, a code nobody
            // chose could collide with the product that took 120.
            if (plat::VariantTexto(codigoAntes).trimmed() == QString::number(idProposto))
                p.definir(QStringLiteral("mat_004"), QString::number(id));
        } else {
            // The key lock comes before the row lock and before the code check. Checked without
            // it, two terminals could both find the same code free and both store it.
            TravarCodigos(c);
            p.travar();
            id = plat::VariantInteiro(idAntes);
            p.definir(QStringLiteral("dat_001_2"), DataHoraServidor(&c));
            p.definir(QStringLiteral("usu_001_2"), Projeto.iUsuario);
        }
        // For a new product the exclusion is 0 because its row is not stored yet; for an edit it
        // is the product's own id, or its unchanged code would be reported as taken.
        if (const auto outro = ProdutoComCodigo(c, plat::VariantTexto(p.valor(QStringLiteral("mat_004"))), novo ? 0 : id))
            throw ECodigoRepetido(*outro);
        // The size names first: the product's write, last, is the one whose failure leaves its
        // record as the user typed it.
        if (tamanhos && tamanhos->estado() == E::Inserindo)
            PrepararNovosNomesTamanho(c, *tamanhos);
        // The state is read again because the preparation above may have cancelled the insert or
        // turned it into an edit.
        if (tamanhos && (tamanhos->estado() == E::Editando || tamanhos->estado() == E::Inserindo))
            tamanhos->gravar();
        p.gravar();
        t.confirmar();
    } catch (...) {
        // The transaction object was declared inside the try block, so it has already been
        // destroyed when this runs. A record still inserting gets back its former id and code, so
        // a second attempt compares the code with idProposto again and draws a fresh id.
        if (p.estado() == E::Inserindo) {
            p.definir(QStringLiteral("mat_001"), idAntes);
            p.definir(QStringLiteral("mat_004"), codigoAntes);
        }
        // The size names may have been written before the product failed. Their record then shows
        // values that were rolled back, so it is read again from the table.
        if (tamanhos && tamanhos->estado() == E::Navegando)
            tamanhos->atualizar();
        throw;
    }
    return id;
}

bool ExcluirProduto(Conexao& c, int idProduto)
{
    plat::Transacao t(&c);
    // Sale lines and stock movements name the product without a foreign key: a product they use is
    // refused as the keys refuse the others.
    Consulta uso(&c);
    // One row from either table is enough to refuse, hence the limit over the whole union. Both
    // halves share the same two named parameters.
    uso.definirSQL(QStringLiteral("select 1 from vendaitem where emp_001 = :emp and mat_001 = :id union all "
                                  "select 1 from movimentoestoque where id_empresa = :emp and id_material = :id limit 1"));
    uso.parametro(QStringLiteral("id"), idProduto);
    uso.parametro(QStringLiteral("emp"), Projeto.iEmp);
    uso.abrir();
    if (!uso.vazia())
        return false;
    Consulta q(&c);
    q.definirSQL(QStringLiteral("delete from materiais where mat_001 = :id and emp_001 = :emp"));
    q.parametro(QStringLiteral("id"), idProduto);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    try {
        q.executar();
        t.confirmar();
    } catch (const plat::ErroBanco& e) {
        // A locked row says nothing about whether the product is used, so that error goes on to
        // the caller. Other database errors, such as a foreign key refusing the delete, become
        // false, and the transaction ends unconfirmed.
        if (e.registroTravado())
            throw;
        return false;
    }
    return true;
}

void InativarProduto(Conexao& c, int idProduto)
{
    Consulta q(&c);
    // The row stays in place, so sale lines and stock movements that name the product still find
    // it. Opens no transaction of its own.
    q.definirSQL(QStringLiteral("update materiais set sit_001 = 3 where mat_001 = :id and emp_001 = :emp"));
    q.parametro(QStringLiteral("id"), idProduto);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.executar();
}

std::optional<TComponente> BuscarComponente(Conexao& c, const QString& codigo)
{
    bool ok = false;
    // The composition row stores the component's code as an integer, so other codes are not
    // searched. " 15 " gives 15; "A7", "0", "-3" and a number too large for int give none.
    const int numero = codigo.trimmed().toInt(&ok);
    if (!ok || numero <= 0)
        return std::nullopt;
    Consulta q(&c);
    // The left join keeps a product whose unit is missing, and a null cost is read as 0. The
    // lowest id wins if the code is repeated.
    q.definirSQL(QStringLiteral("select m.mat_001, m.mat_004, m.mat_003, u.uni_003, coalesce(m.mat_012, 0) as custo "
                                "from materiais m left join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001 "
                                "where m.emp_001 = :emp and m.mat_004 = :codigo order by m.mat_001 limit 1"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("codigo"), codigo.trimmed());
    q.abrir();
    if (q.vazia())
        return std::nullopt;
    TComponente r;
    r.idMaterial = q.inteiro(QStringLiteral("mat_001"));
    r.codigo = numero;
    r.descricao = q.texto(QStringLiteral("mat_003"));
    r.unidade = q.texto(QStringLiteral("uni_003"));
    r.custo = q.decimal(QStringLiteral("custo"));
    return r;
}

bool QuantidadeComposicaoValida(const std::optional<Decimal>& quantidade)
{
    // An absent quantity is refused before the value is read. 0 fails, 0.001 and 999999 pass,
    // 999999.01 fails.
    return quantidade && *quantidade > Decimal(0) && *quantidade <= Decimal(999999);
}

void InserirItemComposicao(Conexao& c, int idProduto, const TComponente& componente, const Decimal& quantidade)
{
    plat::Transacao t(&c);
    // Removing the old row first means adding a component again changes its quantity instead of
    // listing it twice. Both statements share the transaction, so a failed insert leaves the old
    // row in place.
    ExcluirItemComposicao(c, idProduto, componente.codigo);
    Consulta q(&c);
    q.definirSQL(QStringLiteral("insert into materiais_composicao (id_material, id_empresa, quantidade, id_composicao, "
                                "codigo_sistema) values (:produto, :emp, :quantidade, :codigo, :componente)"));
    q.parametro(QStringLiteral("produto"), idProduto);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("quantidade"), dec(quantidade));
    // Mind the pair: id_composicao receives the component's code and codigo_sistema its product
    // id. ExcluirItemComposicao must therefore be given the code.
    q.parametro(QStringLiteral("codigo"), componente.codigo);
    q.parametro(QStringLiteral("componente"), componente.idMaterial);
    q.executar();
    t.confirmar();
}

void ExcluirItemComposicao(Conexao& c, int idProduto, int idComposicao)
{
    Consulta q(&c);
    q.definirSQL(QStringLiteral("delete from materiais_composicao where id_material = :produto and id_empresa = :emp "
                                "and id_composicao = :codigo"));
    q.parametro(QStringLiteral("produto"), idProduto);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("codigo"), idComposicao);
    q.executar();
}

bool NcmExiste(Conexao& c, const QString& ncm)
{
    Consulta q(&c);
    // The text is compared exactly, without trimming, so pass the NCM in the form the table
    // stores.
    q.definirSQL(QStringLiteral("select 1 from ibpt where ncm = :ncm"));
    q.parametro(QStringLiteral("ncm"), ncm);
    q.abrir();
    return !q.vazia();
}

void AplicarPresetFiscal(plat::RegistroEditavel& p, TPresetFiscal preset)
{
    struct Linha {
        const char* cfop;
        int cst;
        int csosn;
    };
    // ST is the fallback branch: a preset added to the enum without a case here would receive the
    // ST values.
    const Linha l = preset == TPresetFiscal::Isento      ? Linha{"5102", 40, 400}
                    : preset == TPresetFiscal::Tributado ? Linha{"5102", 0, 102}
                                                         : Linha{"5405", 60, 500};
    // These columns get the same values in the three presets; just the CFOP, CST and CSOSN depend
    // on the choice. Nothing is stored until the record is saved.
    p.definir(QStringLiteral("orm_codigo"), 0);
    p.definir(QStringLiteral("cfop_consumidor"), QString::fromLatin1(l.cfop));
    p.definir(QStringLiteral("cst_consumidor"), l.cst);
    p.definir(QStringLiteral("cso_codigo"), l.csosn);
    p.definir(QStringLiteral("pis_codigo_saida"), 49);
    p.definir(QStringLiteral("cof_codigo_saida"), 49);
}

}  // namespace produto

namespace ncm {

std::optional<produto::TFalhaProduto> VerificarNcm(Conexao& c, const QString& codigo, const QString& descricao)
{
    // The two empty-field checks come first, so the table is queried just when both fields have
    // text.
    if (codigo.trimmed().isEmpty())
        return produto::TFalhaProduto{QStringLiteral("CAMPO CÓDIGO NÃO PODE SER VAZIO"), QStringLiteral("ncm_codigo")};
    if (descricao.trimmed().isEmpty())
        return produto::TFalhaProduto{QStringLiteral("CAMPO DESCIÇÃO NÃO PODE SER VAZIO"), QStringLiteral("ncm_descricao")};
    Consulta q(&c);
    q.definirSQL(QStringLiteral("select 1 from ncm where ncm_codigo = :codigo"));
    q.parametro(QStringLiteral("codigo"), codigo.trimmed());
    q.abrir();
    if (!q.vazia())
        return produto::TFalhaProduto{QStringLiteral("NCM JÁ CADASTRADOR, POR FAVOR INFORME UM NCM SEM CADASTRO"),
                                      QStringLiteral("ncm_codigo")};
    return std::nullopt;
}

void InserirNcm(Conexao& c, const QString& codigo, const QString& descricao)
{
    Consulta q(&c);
    q.definirSQL(QStringLiteral("insert into ncm (ncm_codigo, ncm_descricao) values (:codigo, :descricao)"));
    // Trimmed as in VerificarNcm and ExcluirNcm, so that the stored code is the one they look for.
    // The checks are not repeated here; run VerificarNcm first.
    q.parametro(QStringLiteral("codigo"), codigo.trimmed());
    q.parametro(QStringLiteral("descricao"), descricao);
    q.executar();
}

void ExcluirNcm(Conexao& c, const QString& codigo)
{
    Consulta q(&c);
    q.definirSQL(QStringLiteral("delete from ncm where ncm_codigo = :codigo"));
    q.parametro(QStringLiteral("codigo"), codigo.trimmed());
    q.executar();
}

}  // namespace ncm
