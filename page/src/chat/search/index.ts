export { SearchPanel, type SearchPanelProps } from "./SearchPanel";
export { ServerSearchPanel } from "./ServerSearchPanel";
export { renderMentions } from "./mentions";
export { openSearchResult } from "./openResult";
export type { SearchResult, SearchState, SearchStatus } from "./searchResults";
