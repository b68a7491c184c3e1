#pragma once
// The ECF route's tests: a fresh database with a company and its products, a program folder whose
// settings put the terminal's fiscal printer (Bematech) on the emulated printer's port, the printer
// itself with two rates (18 % and 12 %) and three payment forms, and closed sales built row by row.
#include <BancoTeste.h>
#include <EmuladorBematech.h>
#include <PortasCOMIsoladas.h>

#include <GeradorECF.h>
#include <VOZaECFDrivers.h>

#include <ConfigArquivo.h>
#include <Projeto.h>
#include <Utilitarios.h>

#include <PastaPrograma.h>
#include <Sql.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace testsupport {

struct ItemECF {
    int material = 1;
    const char* quantidade = "1";
    // The sale's item total (ITE_005); the unit price follows from it.
    const char* total = "10.00";
    int situacao = 4;
};

struct PagamentoECF {
    int forma = 1;
    const char* valor = "10.00";
    const char* troco = nullptr;
};

class EmissaoECF : public ::testing::Test {
public:
    static constexpr int kCOM = 11;

    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        RegistrarDriversECF();
        plat::DefinirPastaPrograma(pasta.path());
        ZerarProjeto();
        Projeto.iEmp = 1;
        Projeto.sInfoDevSistema1 = QStringLiteral("Kestrunova - sistema para restaurantes");
        Projeto.sInfoDevSistema2 = QStringLiteral("Obrigado, volte sempre");
        DefinirNomeComputador(QStringLiteral("CAIXA01"));
        banco = std::make_unique<BancoTeste>();
        texto("CBECFPORTA", QStringLiteral("COM%1").arg(kCOM));
        inteiro("CBECFMODELO", int(ecfBematech));
        inteiro("edECFTimeOut", 3);
        logico("ckECFindiceFormaPagDuasCasas", true);
        semear();
        ligarImpressora();
    }
    void TearDown() override
    {
        emu.reset();
        banco.reset();
        DefinirNomeComputador(QString());
        plat::DefinirPastaPrograma(QString());
    }

    QString config() const { return pasta.filePath(QStringLiteral("CONF/CONFIGURACAO.XML")); }
    void texto(const char* chave, const QString& valor) { GravarConfigTexto(QString::fromLatin1(chave), valor, config()); }
    void inteiro(const char* chave, int valor) { GravarConfigInteiro(QString::fromLatin1(chave), valor, config()); }
    void logico(const char* chave, bool valor) { GravarConfigLogico(QString::fromLatin1(chave), valor, config()); }

    // The route's rates (18 % at code 1, 12 % at 2) and payment codes (1 cash, 2 card with linked
    // receipts, 3 ticket), as every printer of these tests has them.
    static void TabelasDaRota(ecfteste::EstadoFiscalEmulado& e)
    {
        e.aliquotas[1] = {plat::Decimal::deTexto(u"18.00"), false};
        e.aliquotas[2] = {plat::Decimal::deTexto(u"12.00"), false};
        e.formasPagamento[1] = {QStringLiteral("Dinheiro"), plat::Decimal(), false};
        e.formasPagamento[2] = {QStringLiteral("Cartao"), plat::Decimal(), true};
        e.formasPagamento[3] = {QStringLiteral("Ticket"), plat::Decimal(), false};
    }

    // The printer as a fresh state file describes it, changed by `preparar`; an emulator started
    // again on the same file carries on where the last one stopped.
    void ligarImpressora(const std::function<void(ecfteste::EstadoFiscalEmulado&)>& preparar = {})
    {
        emu.reset();
        ecfteste::EstadoFiscalEmulado e;
        TabelasDaRota(e);
        if (preparar)
            preparar(e);
        e.gravar(arquivoEstado());
        reiniciarImpressora();
    }
    void reiniciarImpressora()
    {
        emu.reset();
        emu = std::make_unique<ecfteste::EmuladorBematech>(kCOM, ecfteste::EmuladorBematech::Protocolo::MFD, arquivoEstado());
    }
    QString arquivoEstado() const { return pasta.filePath(QStringLiteral("bematech.estado")); }
    ecfteste::EstadoFiscalEmulado impressora() const
    {
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivoEstado());
        return e;
    }
    // The document commands that came, without the FS prefix: the opening (0), the items ("?"),
    // the subtotal (" "), the payments ("H"), the closing ('"') and the cancellation (14); status
    // requests and register and table reads left out.
    QList<QByteArray> comandosDoCupom() const
    {
        static const QByteArray kDocumento("\x00? H\"\x0E", 6);
        QList<QByteArray> r;
        for (const QByteArray& c : emu->comandos()) {
            const QByteArray cmd = c.startsWith('\x1C') ? c.mid(1) : c;
            if (!cmd.isEmpty() && kDocumento.contains(cmd.at(0)))
                r << cmd;
        }
        return r;
    }

    void executar(const QString& sql) { banco->executar(sql); }
    QString valor(const QString& sql) { return banco->valor(sql); }

    // A company of São Paulo (regime 3) with the products the tests sell: CST 00 at 18 % (an NCM
    // of the tax-estimate table), 40, 41 and 60; CSOSN 102, 300, 400 and 500 for regime 1; CST 00
    // at 7 % and at 25 %, rates the printer lacks; two whose CST and CSOSN lead apart (00 at 12 %
    // with CSOSN 500, 60 with CSOSN 102 at 18 %). Payment forms: cash (index 1), a card sold
    // through TEF (2), a voucher not through TEF (3), a form whose index the printer lacks (9).
    void semear()
    {
        executar(QStringLiteral(
            "insert into estados values (26, 'SP', 1058);"
            "insert into cidades values (200, 'SAO PAULO', '3550308', 26);"
            "insert into empresas (emp_001, emp_002, emp_003, emp_004, crt_codigo, cid_001, aliqfednacionalpadrao,"
            " aliqestadualpadrao, aliqmunicipalpadrao, sit_001)"
            " values (1, 'EMPRESA TESTE LTDA', 'BAR DO TESTE', '11222333000181', 3, 200, 10, 5, 1, 4);"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN'), (1, 2, 'QUILO', 'KG');"
            "insert into ibpt (ncm, aliqfednacional, aliqestadual, aliqmunicipal) values ('22021000', 13.45, 18.00, 0);"
            "insert into materiais (emp_001, mat_001, mat_003, uni_001, ncm, cst_consumidor, cso_codigo, icms, sit_001) values"
            " (1, 1, 'REFRIGERANTE LATA', 1, '22021000', 0, 102, 18, 4),"
            " (1, 2, 'AGUA MINERAL', 1, '22011000', 40, 400, 0, 4),"
            " (1, 3, 'CAFE EXPRESSO', 1, '09012100', 41, 300, 0, 4),"
            " (1, 4, 'CERVEJA LONG NECK', 1, '22030000', 60, 500, 0, 4),"
            " (1, 5, 'PICANHA', 2, '02013000', 0, 102, 7, 4),"
            " (1, 6, 'VINHO TINTO', 1, '22042100', 0, 102, 25, 4),"
            " (1, 7, 'SUCO NATURAL', 1, '20098990', 0, 500, 12, 4),"
            " (1, 8, 'ENERGETICO', 1, '22029900', 60, 102, 18, 4);"
            "insert into formapgto (emp_001, for_001, for_002, sfi_codigo, b_tef, codigo_ecf) values"
            " (1, 1, 'DINHEIRO', 1, false, 1), (1, 2, 'VISA CREDITO', 3, true, 2), (1, 3, 'TICKET', 10, false, 3),"
            " (1, 4, 'CHEQUE', 2, false, 9);"
            "insert into clientes (emp_001, cli_001, cli_002, cli_004, cep_004, cli_008, cep_003, cidade_desc, uf)"
            " values (1, 7, 'MARIA DA SILVA', '12345678909', 'RUA DAS FLORES', '120', 'CENTRO', 'SAO PAULO', 'SP');"));
    }
    void regime(int crt) { executar(QStringLiteral("update empresas set crt_codigo = %1").arg(crt)); }

    // A closed sale: its items, its closing row with discount and surcharge, one closing line per
    // payment.
    void criarVenda(int venda, const QList<ItemECF>& itens, const QList<PagamentoECF>& pagamentos, const char* desconto = "0",
                    const char* acrescimo = "0", int cliente = 0, const QString& cpf = QString())
    {
        plat::Conexao& c = banco->conexao();
        int n = 0;
        for (const ItemECF& it : itens) {
            plat::Consulta q(&c);
            q.definirSQL(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
                                        " values (1, :v, :i, :m, :q::numeric, round(:t::numeric / :q::numeric, 2), :t::numeric, :s)"));
            q.parametro(QStringLiteral("v"), venda);
            q.parametro(QStringLiteral("i"), ++n);
            q.parametro(QStringLiteral("m"), it.material);
            q.parametro(QStringLiteral("q"), QString::fromLatin1(it.quantidade));
            q.parametro(QStringLiteral("t"), QString::fromLatin1(it.total));
            q.parametro(QStringLiteral("s"), it.situacao);
            q.executar();
        }
        plat::Consulta v(&c);
        v.definirSQL(QStringLiteral("insert into venda (emp_001, ven_001, sit_001, cli_001, ven_009) select 1, :v, 1, :c,"
                                    " coalesce(sum(ite_005), 0) - :d::numeric + :a::numeric from vendaitem"
                                    " where emp_001 = 1 and ven_001 = :v and sit_001 = 4"));
        v.parametro(QStringLiteral("v"), venda);
        v.parametro(QStringLiteral("c"), cliente);
        v.parametro(QStringLiteral("d"), QString::fromLatin1(desconto));
        v.parametro(QStringLiteral("a"), QString::fromLatin1(acrescimo));
        v.executar();
        plat::Consulta e(&c);
        e.definirSQL(QStringLiteral("insert into encerravenda (emp_001, enc_001, ven_001, enc_006, enc_007, ven_cpfconsum, sit_001)"
                                    " values (1, :enc, :v, :a::numeric, :d::numeric, :cpf, 1)"));
        e.parametro(QStringLiteral("enc"), venda + 500);
        e.parametro(QStringLiteral("v"), venda);
        e.parametro(QStringLiteral("a"), QString::fromLatin1(acrescimo));
        e.parametro(QStringLiteral("d"), QString::fromLatin1(desconto));
        e.parametro(QStringLiteral("cpf"), cpf.isEmpty() ? QVariant() : QVariant(cpf));
        e.executar();
        n = 0;
        for (const PagamentoECF& p : pagamentos) {
            plat::Consulta q(&c);
            q.definirSQL(QStringLiteral("insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, troco_dinheiro, id_formapgto)"
                                        " values (1, :enc, :i, :valor::numeric, :troco::numeric, :f)"));
            q.parametro(QStringLiteral("enc"), venda + 500);
            q.parametro(QStringLiteral("i"), ++n);
            q.parametro(QStringLiteral("valor"), QString::fromLatin1(p.valor));
            q.parametro(QStringLiteral("troco"), p.troco ? QVariant(QString::fromLatin1(p.troco)) : QVariant());
            q.parametro(QStringLiteral("f"), p.forma);
            q.executar();
        }
    }

    // Emitir on a fresh generator: "true", or "false " + the message, or "ERRO " + what escaped.
    std::string emitir(int venda, plat::Conexao* conexao = nullptr)
    {
        try {
            GerarECF g(conexao);
            const bool ok = g.Emitir(venda, 1);
            return (ok ? (g.mensagem.isEmpty() ? QStringLiteral("true") : QStringLiteral("true ") + g.mensagem)
                       : QStringLiteral("false ") + g.mensagem)
                .toStdString();
        } catch (const std::exception& e) {
            return std::string("ERRO ") + e.what();
        }
    }

    // The sale's row as text, every column, for comparing before and after.
    QString linhaVenda(int venda, const QString& semColunas = QString())
    {
        return valor(QStringLiteral("select (to_jsonb(v) - array[%2]::text[])::text from venda v where ven_001 = %1")
                         .arg(venda)
                         .arg(semColunas.isEmpty() ? QStringLiteral("''") : semColunas));
    }
    std::string coluna(int venda, const char* expressao)
    {
        return valor(QStringLiteral("select coalesce((%1)::text, '-') from venda where ven_001 = %2").arg(QString::fromLatin1(expressao)).arg(venda)).toStdString();
    }

    QTemporaryDir pasta;
    ecfteste::PortasCOMIsoladas portas;
    std::unique_ptr<BancoTeste> banco;
    std::unique_ptr<ecfteste::EmuladorBematech> emu;
};

}  // namespace testsupport
