// The V&SPague manager's answer frame (what arrives before the terminator): parsed, every parameter
// read in each of its kinds, and the parameters mapped into the TEF response as the client maps an
// answer.
#include "Apoio.h"

#include <VOZaTEFDRespVeSPague.h>
#include <VOZaTEFDVeSPagueCmd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    fuzz::Ler([&] {
        TVOZaTEFDVeSPagueCmd quadro;
        quadro.SetFrameEnvio(fuzz::Bytes(dados, tamanho));
        (void)quadro.Retorno();
        (void)quadro.Sequencial();
        (void)quadro.Servico();
        TVOZaTEFDRespVeSPague resp;
        for (const QString& parametro : std::as_const(quadro.Params)) {
            const qsizetype igual = parametro.indexOf(QLatin1Char('='));
            if (igual < 0)
                continue;
            const QString nome = parametro.left(igual).trimmed();
            (void)quadro.GetParamString(nome);
            (void)quadro.GetParamInteger(nome);
            (void)quadro.GetParamDouble(nome);
            (void)quadro.GetParamDateTime(nome);
            (void)quadro.GetParamStrings(nome);
            resp.GravaInformacao(nome, parametro.mid(igual + 1));
        }
        resp.ConteudoToProperty();
        (void)quadro.FrameEnvio();
    });
    return 0;
}
