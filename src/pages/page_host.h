#pragma once

#include "pages/hosts/books_page_host.h"
#include "pages/hosts/bulk_ops_page_host.h"
#include "pages/hosts/charts_page_host.h"
#include "pages/hosts/dashboard_page_host.h"
#include "pages/hosts/leaderboard_page_host.h"
#include "pages/hosts/loans_page_host.h"
#include "pages/hosts/shared_state.h"
#include "pages/hosts/students_page_host.h"

// The main window as a whole, as the window's handlers see it: the shared state and every
// page's contract (its published widgets and the handlers its controls call). A page never
// includes this header: it knows the window only through its own contract in `pages/hosts/`,
// or through the shared state when it publishes nothing. A new page adds its contract header
// and one base here. The window (AnaPencere) is a PageHost and builds the shared state.
class PageHost : public virtual SharedState,
                 public DashboardPageHost,
                 public BooksPageHost,
                 public StudentsPageHost,
                 public LoansPageHost,
                 public ChartsPageHost,
                 public LeaderboardPageHost,
                 public BulkOpsPageHost {};
