#include "document_fixture.h"
