#pragma once
// Each test of the shell gets a fresh database, an empty program folder and its own machine key.
#include "ArquivoServidor.h"
#include "ConfigArquivo.h"
#include "Projeto.h"
#include "VerificacoesVenda.h"
#include "frmMemo.h"
#include "frmMenu.h"
#include "core/FixtureNucleo.h"

#include <ArquivosDaExecucao.h>
#include <BancoTeste.h>
#include <Modal.h>
#include <PastaPrograma.h>
#include <RespondedorTeste.h>
#include <Segredos.h>

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The shell's start: the core's (FixtureNucleo.h) with the connection file's defaults on the test
// database, and the shell's justification dialog installed as the program installs it.
class TesteApp : public TesteNucleo {
protected:
    void SetUp() override
    {
        TesteNucleo::SetUp();
        TArquivoServidor::DefinirPadroes(banco->usuario(), banco->servidor().porta);
        // A sale's cancellation asks its justification in the shell's dialog, as the program installs it.
        m_justificativa = DefinirPedidoJustificativa(&SolicitarJustificativa);
    }

    void TearDown() override
    {
        DefinirPedidoJustificativa(m_justificativa);
        TesteNucleo::TearDown();
        TArquivoServidor::DefinirPadroes(QStringLiteral("postgres"), 5432);
    }

    // CONF/SERVER.XML pointing at the test database.
    void escreverServidor(const QString& servidor = {}, const QString& senha = QStringLiteral("segredo"))
    {
        TArquivoServidor a;
        a.servidor = servidor.isEmpty() ? banco->servidor().host : servidor;
        a.banco = banco->nome();
        a.senha = senha;
        plat::TDataSetXML d(TArquivoServidor::Campos());
        a.gravar(d, TArquivoServidor::Caminho());
    }

    // The program's own version as the newest version record, so that the main window starts quietly.
    void registrarVersaoAtual()
    {
        plat::Consulta q(&banco->conexao());
        q.definirSQL(QStringLiteral("insert into log_versao (data_lancamento, data_atualizacao, versao) "
                                    "values (now(), now(), :versao)"));
        q.parametro(QStringLiteral("versao"), plat::VersaoExecutavel());
        q.executar();
    }

    // The main window on the test database, as the program starts it (connection file, version
    // record); closing it ends nothing.
    std::unique_ptr<TfrmMenu> iniciarMenu()
    {
        escreverServidor();
        registrarVersaoAtual();
        auto menu = std::make_unique<TfrmMenu>();
        menu->aoEncerrarPrograma = [] {};
        return menu;
    }

private:
    SolicitacaoJustificativa m_justificativa = nullptr;
};

// The selling screens' start: the fixture's rows first, then user 1 at cash register 1 with the main
// window up on the test database as the main connection; the window lives until the test's end.
class TesteAppMenu : public TesteApp {
protected:
    void TearDown() override
    {
        menu.reset();
        TesteApp::TearDown();
    }

    void abrirMenuComoCaixa()
    {
        entrarComoCaixa();
        menu = iniciarMenu();
        plat::Conexao::definirPrincipal(&banco->conexao());
    }

    std::unique_ptr<TfrmMenu> menu;
};
