#pragma once
// The non-fiscal emulator on a file port in a program folder of its own, on the test clock
// (14/12/2026 10:30:00, so a new emulated printer is serial VOZA01NF141226103000 and a blank), with
// the legal notice answered Yes at every activation, no pause after each line, and the operator
// JOAO. What reached the printer is read from the port's file; the state file is read key by key.
#include "DonoECFTeste.h"
#include "FalhaECF.h"

#include <RespondedorTeste.h>

#include <PastaPrograma.h>
#include <Relogio.h>
#include <VOZaECFArquivoIni.h>
#include <VOZaECFNaoFiscal.h>
#include <VOZaECFTabelas.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace naofiscalteste {

inline plat::Decimal D(const char* t)
{
    return plat::Decimal::deTexto(QString::fromLatin1(t));
}

// The protected routines the tests call.
class NaoFiscalExposto : public TVOZaECFNaoFiscal {
public:
    using TVOZaECFNaoFiscal::CalculaTotalItem;
    using TVOZaECFNaoFiscal::PosicaoComprovanteNaoFiscal;
    using TVOZaECFNaoFiscal::PosicaoFormaPagamento;
    using TVOZaECFNaoFiscal::TVOZaECFNaoFiscal;
};

// The state file's writer of the tests: fails the next `falhas` writes, counts every one.
class GravadorFalho : public IVOZaECFGravadorArquivo {
public:
    GravadorFalho() { m_anterior = TVOZaECFArquivoIni::DefinirGravador(this); }
    ~GravadorFalho() override { TVOZaECFArquivoIni::DefinirGravador(m_anterior); }
    int gravar(const QString& Arquivo, const QByteArray& Dados) override
    {
        ++gravacoes;
        if (falhas > 0) {
            --falhas;
            return 28;  // ENOSPC
        }
        QFile f(Arquivo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(Dados) != Dados.size())
            return 5;
        return 0;
    }
    int falhas = 0;
    int gravacoes = 0;

private:
    IVOZaECFGravadorArquivo* m_anterior = nullptr;
};

class NaoFiscal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        plat::DefinirPastaPrograma(pasta.path());
        m_relogioAnterior = plat::DefinirRelogio(&relogio);
        criar();
    }
    void TearDown() override
    {
        ecf.reset();
        dono.reset();
        plat::DefinirRelogio(m_relogioAnterior);
        plat::DefinirPastaPrograma(QString());
    }

    // A new driver object on the same folder and port, as a program started again makes one.
    void criar()
    {
        ecf.reset();
        dono = std::make_unique<ecfteste::DonoECFTeste>(QStringLiteral("FILE:") + saida());
        ecf = std::make_unique<NaoFiscalExposto>(dono.get());
        dono->driver = ecf.get();
        ecf->SetIntervaloAposComando(0);
    }
    void ativar()
    {
        respondedor.responderProxima(plat::Resposta::Sim);
        ecf->Ativar();
        ecf->SetOperador(QStringLiteral("JOAO"));
        impresso();
    }
    // The emulated printer with the rate 18 % (code 04) and the form "02" CARTAO beside DINHEIRO.
    void ativarComTabelas()
    {
        ativar();
        ecf->ProgramaAliquota(D("18"), QLatin1Char('T'), QString());
        QString cartao = QStringLiteral("CARTAO");
        ecf->ProgramaFormaPagamento(cartao, true, QString());
    }

    QString saida() const { return pasta.filePath(QStringLiteral("impressora.txt")); }
    QString arquivoEstado() const { return pasta.filePath(QStringLiteral("VOZaECF001.INI")); }
    // What the printer received since the last call.
    QByteArray impresso()
    {
        QFile f(saida());
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        const QByteArray r = f.readAll();
        f.close();
        f.remove();
        return r;
    }
    // One key of the state file as the file holds it now.
    QString chave(const QString& secao, const QString& chave) const
    {
        TVOZaECFArquivoIni ini(arquivoEstado());
        ini.Carregar();
        return ini.ReadString(secao, chave, QStringLiteral("<ausente>"));
    }
    std::string estado(const char* secao, const char* nome) const
    {
        return chave(QString::fromLatin1(secao), QString::fromLatin1(nome)).toStdString();
    }

    // A receipt opened and sold item by item: code, description, rate code, quantity, price.
    void venda(const char* codigo, const char* descricao, const char* aliquota, const char* qtd, const char* preco)
    {
        ecf->VendeItem(QString::fromLatin1(codigo), QString::fromLatin1(descricao), QString::fromLatin1(aliquota), D(qtd),
                       D(preco), plat::Decimal(), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    }

    QTemporaryDir pasta;
    plat::RelogioManual relogio{QDateTime(QDate(2026, 12, 14), QTime(10, 30))};
    testsupport::RespondedorTeste respondedor;
    std::unique_ptr<ecfteste::DonoECFTeste> dono;
    std::unique_ptr<NaoFiscalExposto> ecf;

private:
    plat::IRelogio* m_relogioAnterior = nullptr;
};

// The message of what the action raised ("" when nothing).
template <class F>
std::string Erro(F&& f)
{
    return ecfteste::falhaDe(f).mensagem.toStdString();
}

}  // namespace naofiscalteste
