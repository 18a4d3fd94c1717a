// The join-request poll of the administration screens.
export { pollJoinRequests } from "../../admin/joinRequests/joinRequestsApi";
