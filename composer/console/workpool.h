// zulcompose's worker threads: a pool kept for its owner's life (starting
// threads for every band would cost more than a band's work).  A job is
// split into shares; share t runs on worker t, share 0 on the caller.  What
// a job computes must not depend on which thread runs a share, so that the
// output is the same for any number of threads.  One job at a time per pool.
// Platform-free.
#ifndef ZUL_CONSOLE_WORKPOOL_H
#define ZUL_CONSOLE_WORKPOOL_H

struct WorkPool;

// work(context, share, shares) for one share.
typedef void (*ShareWork)(void *context, int share, int shares);

// A pool of threads - 1 workers, as many as the system gives; nullptr for
// fewer than 2 threads, for no memory or when no worker starts: every job
// then runs on the caller alone.
WorkPool *StartWorkPool(int threads);
// The caller and the workers: 1 for nullptr.
int WorkPoolThreads(const WorkPool *pool);
// Shares 1 .. shares - 1 begin on the workers (shares at most
// WorkPoolThreads); returns at once.  The caller runs share 0 itself if the
// job has one, then waits with FinishPoolJob.
void BeginPoolJob(WorkPool *pool, int shares, ShareWork work, void *context);
void FinishPoolJob(WorkPool *pool);
// Every share of the job, share 0 on the caller; returns when all are done.
void RunPoolJob(WorkPool *pool, int shares, ShareWork work, void *context);
// Ends the workers (after the job under way) and frees the pool; nothing
// for nullptr.
void StopWorkPool(WorkPool *pool);

#endif
