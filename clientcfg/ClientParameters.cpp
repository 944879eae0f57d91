/*
 * Defines the base record, whose parameter check accepts every command line.
 */
#include "clientcfg/ClientParameters.h"

ClientParameters::ClientParameters() = default;

ClientParameters::~ClientParameters() = default;

void ClientParameters::CheckParameters(CmdLine&, ParameterMessageSink&) {}
