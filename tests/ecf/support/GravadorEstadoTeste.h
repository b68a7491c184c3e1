#pragma once
// The writer of the drivers' state files while it lives: the disk (plat::GravarAtomicamente, not
// synced), or a failure on cue; every write counted.
#include <Arquivos.h>
#include <VOZaECFArquivoIni.h>

namespace ecfteste {

class GravadorEstadoTeste : public IVOZaECFGravadorArquivo {
public:
    GravadorEstadoTeste() : m_anterior(TVOZaECFArquivoIni::DefinirGravador(this)) {}
    ~GravadorEstadoTeste() override { TVOZaECFArquivoIni::DefinirGravador(m_anterior); }
    GravadorEstadoTeste(const GravadorEstadoTeste&) = delete;
    GravadorEstadoTeste& operator=(const GravadorEstadoTeste&) = delete;

    // The errno every write fails with while it is not 0.
    int falhar = 0;
    int gravacoes = 0;

    int gravar(const QString& arquivo, const QByteArray& dados) override
    {
        ++gravacoes;
        return falhar ? falhar : plat::GravarAtomicamente(arquivo, dados, false);
    }

private:
    IVOZaECFGravadorArquivo* m_anterior;
};

}  // namespace ecfteste
